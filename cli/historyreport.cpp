#include "cli/historyreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "common/cp1252.h"
#include "history/historystore.h"
#include "history/tracetext.h"
#include "historyview/recordwords.h"

namespace {

// The record's words and the names the system gave are UTF-8; the message
// shown is Windows-1252.
QString FromSystem(const std::string& text) { return QString::fromUtf8(text.c_str()); }
std::string MessageText(const UploadRecord& r) { return Cp1252ToUtf8(r.end.message); }

QJsonValue OrNull(const std::string& text) {
  if (text.empty()) return QJsonValue::Null;
  return FromSystem(text);
}
QJsonValue OrNull(int value) {
  return value < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

QJsonObject ToJson(const UploadRecord& r, bool data) {
  const UploadStart& s = r.start;
  QJsonObject o{
      {"id", static_cast<qint64>(r.id)},
      {"started", FromSystem(s.started)},
      {"user", FromSystem(s.user)},
      {"host", FromSystem(s.host)},
      {"version", FromSystem(s.version)},
      {"port", FromSystem(s.port.chosen)},
      {"stablePort", OrNull(s.port.stable)},
      {"what", UploadWhatText(s.what)},
      {"result", UploadOutcomeText(r.end.result)},
      {"message", OrNull(MessageText(r))},
      {"done", r.end.done},
      {"total", r.end.total},
      {"durationMs", r.ended ? QJsonValue(static_cast<qint64>(r.end.durationMs)) : QJsonValue()},
      {"commandDelayMs", s.commandDelayMs},
      {"echoGraceMs", s.echoGraceMs},
      {"sourceFile", OrNull(s.sourceFile)},
      {"sha256", FromSystem(s.dataSha256)},
      {"link", QJsonObject{{"lateAnswers", OrNull(r.end.link.lateAnswers)},
                           {"slowestAnswerMs", OrNull(r.end.link.slowestAnswerMs)},
                           {"charactersResent", OrNull(r.end.link.charactersResent)},
                           {"serviceModeAnswerMs", OrNull(r.end.link.serviceModeAnswerMs)}}}};
  if (s.port.adapter) {
    const PortAdapter& a = *s.port.adapter;
    o["adapter"] = QJsonObject{{"vendor", FromSystem(a.vendor)},
                               {"model", FromSystem(a.model)},
                               {"serialNumber", FromSystem(a.serialNumber)},
                               {"vendorId", FromSystem(a.vendorId)},
                               {"productId", FromSystem(a.productId)}};
  } else {
    o["adapter"] = QJsonValue::Null;
  }
  if (!data) return o;
  if (s.what == UploadWhat::PowerOn) {
    QJsonArray values;
    for (const RecordedOption& option : RecordPowerOnValues(s)) {
      values.append(QJsonObject{{"option", option.option},
                                {"name", FromSystem(option.name)},
                                {"value", option.value},
                                {"text", FromSystem(option.text)}});
    }
    o["powerOn"] = values;
  } else {
    QJsonArray entries;
    for (const RecordedSlot& slot : RecordAutoSelectionSlots(s)) {
      QJsonArray codes;
      QJsonArray keys;
      for (const std::int32_t code : slot.codes) codes.append(code);
      for (const std::string& key : slot.keys) keys.append(FromSystem(key));
      entries.append(QJsonObject{
          {"slot", slot.slot}, {"name", FromSystem(slot.name)}, {"codes", codes}, {"keys", keys}});
    }
    o["autoSelections"] = entries;
  }
  return o;
}

std::string Compact(const QJsonDocument& document) {
  return document.toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

void PrintHistory(HistoryStore& store, bool json, std::ostream& out, std::size_t limit) {
  const std::vector<UploadRecord> records = store.List(limit);
  if (json) {
    QJsonArray list;
    for (const UploadRecord& r : records) list.append(ToJson(r, false));
    out << Compact(QJsonDocument(list)) << "\n";
    return;
  }
  for (const UploadRecord& r : records) {
    out << r.id << "  " << r.start.started << "  " << RecordInstrumentText(r) << "  "
        << UploadWhatText(r.start.what) << "  " << UploadOutcomeText(r.end.result);
    if (r.ended) out << "  " << r.end.done << "/" << r.end.total;
    if (!r.end.message.empty()) {
      std::string message = MessageText(r);
      for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
      }
      out << "  - " << message;
    }
    out << "\n";
  }
}

bool PrintUpload(HistoryStore& store, std::int64_t id, bool json, std::ostream& out) {
  const std::optional<UploadRecord> found = store.Get(id);
  if (!found) return false;
  const UploadRecord& r = *found;
  if (json) {
    out << Compact(QJsonDocument(ToJson(r, true))) << "\n";
    return true;
  }
  // The History tab's words under the report's title.
  out << RecordTitle(r) << "\n\n" << RecordText(r);
  return true;
}

bool PrintTrace(HistoryStore& store, std::int64_t id, std::ostream& out) {
  if (!store.Get(id)) return false;
  out << TraceText(store.Trace(id));
  return true;
}
