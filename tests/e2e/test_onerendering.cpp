// One recorded upload reads the same wherever it is shown: korapc-program's
// --show (text and JSON), the History tab's detail, the summary at the top of
// its trace file, and its PDF report (read back with poppler's pdftotext).
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTableView>
#include <algorithm>
#include <memory>
#include <sstream>

#include "autoselect/autoselectframe.h"
#include "cli/korapcprogram.h"
#include "history/sqlitehistorystore.h"
#include "historyview/historypage.h"
#include "poweron/poframe.h"
#include "services/services.h"
#include "support/commandoutput.h"
#include "support/pagebench.h"
#include "support/recordingmessagesink.h"
#include "support/samplerecord.h"
#include "support/scriptedfilepicker.h"
#include "support/scriptedquestion.h"
#include "support/tempdir.h"

namespace {

// The text without its white space: the report aligns its columns with
// blanks and wraps a long run (a digest) where it must.
std::string Words(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\f' && c != '\t') out += c;
  }
  return out;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

UploadStart Start(UploadWhat what) {
  UploadStart start = SampleStart(what);
  start.echoGraceMs = 200;
  start.process = {1, 1, "a boot long ago"};  // a process that is gone
  return start;
}

// What each front end makes of one record.
struct Renderings {
  std::string show;   // --show ID
  QJsonObject json;   // --show ID --json
  std::string tab;    // the History tab's detail
  std::string trace;  // the trace file, as Save Trace writes it
  std::string pdf;    // the words of the report, as Save Report writes it
};

class OneRenderingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.out = &out;
    env.err = &err;
    powerOn = bench.PowerOnPage(data);
    autoSelect = bench.AutoSelectPage(data);
  }

  Renderings Render(const UploadStart& start, const UploadEnd& end) {
    const std::int64_t id = store->Begin(start);
    EXPECT_TRUE(store->Complete(id, end));
    Renderings r;
    const std::string number = std::to_string(id);
    EXPECT_EQ(RunKorapcProgram({"--show", number}, env, services), 0) << err.str();
    r.show = out.str();
    out.str("");
    EXPECT_EQ(RunKorapcProgram({"--show", number, "--json"}, env, services), 0) << err.str();
    r.json = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    out.str("");

    THistoryPage page(services, question, *powerOn, *autoSelect);
    page.resize(700, 500);
    page.show();
    QCoreApplication::processEvents();
    page.sgHistory->selectRow(0);
    QCoreApplication::processEvents();
    r.tab = page.txtDetails->toPlainText().toStdString();
    picker.answers = {data.File("trace.txt"), data.File("report.pdf")};
    page.btnSaveTraceClick();
    page.btnSaveReportClick();
    r.trace = TempDir::ReadAll(data.File("trace.txt"));
    r.pdf = Words(CommandOutput("pdftotext -layout '" + data.File("report.pdf") + "' -"));
    EXPECT_TRUE(sink.messages.empty());
    return r;
  }

  // Checks that the tab, the trace and the PDF say what --show says.
  static void ExpectTheSameWords(const Renderings& r, std::int64_t id) {
    const std::string title = "KORA-1 programming record " + std::to_string(id) + "\n\n";
    ASSERT_EQ(r.show.rfind(title, 0), 0u) << r.show;
    const std::string body = r.show.substr(title.size());
    EXPECT_EQ(r.tab, body);
    // The trace file opens with the summary: all up to the first empty line.
    const std::string summary = body.substr(0, body.find("\n\n") + 2);
    EXPECT_EQ(r.trace.substr(0, summary.size()), summary);
    // The report sets each label beside its value, and the heading alone.
    EXPECT_NE(r.pdf.find(Words(title)), std::string::npos) << r.pdf;
    bool inSummary = true;
    for (std::string line : LinesOf(body)) {
      if (line.empty()) {
        inSummary = false;
        continue;
      }
      if (inSummary) {
        line.replace(line.find(": "), 2, " ");
      } else if (line.back() == ':') {
        line.pop_back();
      }
      EXPECT_NE(r.pdf.find(Words(line)), std::string::npos) << line << "\nin: " << r.pdf;
    }
  }

  TempDir data;
  RecordingMessageSink sink;
  std::unique_ptr<SqliteHistoryStore> store = SqliteHistoryStore::Open(data.File("h.sqlite"), sink);
  ScriptedFilePicker picker;
  ScriptedQuestion question;
  PageBench bench;
  Services services{sink, bench.fakes.clock, picker, bench.fakes.ports, *store};
  std::unique_ptr<TPOMain> powerOn;
  std::unique_ptr<TAutoSelectMain> autoSelect;
  std::ostringstream out;
  std::ostringstream err;
  ProgramEnvironment env;
};

TEST_F(OneRenderingTest, AFailedAutoSelectionUploadReadsTheSameEverywhere) {
  UploadStart start = Start(UploadWhat::AutoSelections);
  start.sourceFile = "/home/tech/ward-a.asl";
  start.autoSelections = {{"ADULT NSR", {10, 13}}, {"", {}}};
  UploadEnd end;
  end.result = UploadOutcome::Failed;
  end.message = "Incorrect reply from KORA-1!";
  end.done = 7;
  end.total = 41;
  end.link = {1, 13, 0, 96};
  end.durationMs = 8531;
  const Renderings r = Render(start, end);
  EXPECT_EQ(r.show,
            "KORA-1 programming record 1\n"
            "\n"
            "Date and time: 2026-12-09 15:41:58 UTC\n"
            "By: tech on bench-pc\n"
            "Program: KORApc 1.0.0\n"
            "Port: /dev/ttyUSB0\n"
            "Stable name: /dev/serial/by-id/usb-FTDI_FT232R_A10K3B2Q-if00-port0\n"
            "Adapter: FTDI FT232R USB UART, serial A10K3B2Q (0403:6001)\n"
            "Programmed: Auto selections\n"
            "Source file: /home/tech/ward-a.asl\n"
            "Data SHA-256: 9f" +
                std::string(62, '0') +
                "\n"
                "DELAY: 10 ms\n"
                "ECHOGRACE: 200 ms\n"
                "Result: failed: Incorrect reply from KORA-1!\n"
                "Commands: 7 of 41\n"
                "Late answers: 1\n"
                "Slowest answer: 13 ms\n"
                "Characters sent again: 0\n"
                "Service-mode answer: 96 ms\n"
                "Duration: 8.531 s\n"
                "\n"
                "Auto selections sent:\n"
                "  AUTO 1  ADULT NSR\n"
                "      30 BPM, 80 BPM\n"
                "  AUTO 2  \n"
                "      (no keys)\n");
  ExpectTheSameWords(r, 1);

  const QJsonArray entries = r.json["autoSelections"].toArray();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].toObject()["name"].toString(), "ADULT NSR");
  EXPECT_EQ(entries[0].toObject()["keys"].toArray(), (QJsonArray{"30 BPM", "80 BPM"}));
  EXPECT_EQ(entries[1].toObject()["keys"].toArray(), QJsonArray());
  EXPECT_EQ(r.json["echoGraceMs"].toInt(), 200);
  EXPECT_EQ(r.json["link"].toObject()["serviceModeAnswerMs"].toInt(), 96);
}

TEST_F(OneRenderingTest, PowerOnValuesReadTheSameEverywhereAndInTheJson) {
  UploadEnd end;
  end.result = UploadOutcome::Programmed;
  end.done = 20;
  end.total = 20;
  end.link = {0, 12, -1, -1};
  end.durationMs = 2046;
  const Renderings r = Render(Start(UploadWhat::PowerOn), end);
  ExpectTheSameWords(r, 1);
  for (const char* line : {"\nECHOGRACE: 200 ms\n", "\nService-mode answer: not known\n",
                           "\nPower-on values sent:\n  ECG Rate: 80 BPM\n",
                           "\n  Temperature YSI 400/700: 38\xC2\xBA C\n"}) {
    EXPECT_NE(r.show.find(line), std::string::npos) << line << "\nin: " << r.show;
  }
  // The JSON's names and texts are the lines' words.
  const std::vector<std::string> lines = LinesOf(r.show);
  const auto heading = std::find(lines.begin(), lines.end(), "Power-on values sent:");
  ASSERT_EQ(lines.end() - heading, 21);
  const QJsonArray values = r.json["powerOn"].toArray();
  ASSERT_EQ(values.size(), 20);
  for (int i = 0; i < 20; ++i) {
    const QJsonObject value = values[i].toObject();
    EXPECT_EQ("  " + value["name"].toString().toStdString() + ": " +
                  value["text"].toString().toStdString(),
              heading[i + 1]);
  }
}

}  // namespace
