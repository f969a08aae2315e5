#include "cli/programoptions.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cctype>
#include <exception>
#include <string>
#include <string_view>

#include "device/koracomm.h"

#ifndef KORAPC_VERSION
#error "KORAPC_VERSION must name the program's version"
#endif

namespace {

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

// One option of the command line, as the parser takes it and --help shows it.
struct OptionRow {
  const char* name;       // the long name, without "--"; how the parse asks for it
  const char* shortName;  // a one-letter name, without "-"; null: none
  const char* value;      // the name of its value; null: a switch
  // Its lines in --help, "\n" between them; empty: described with another.
  const char* help;
};

// Every option, in the order --help lists them.
constexpr OptionRow kOptions[] = {
    {"port", nullptr, "PATH",
     "a serial port with a KORA-1 on it, as /dev/ttyUSB0 or by\n"
     "its adapter's /dev/serial/by-id/ name; repeat it for\n"
     "more instruments. Without it, the port chosen in KORApc\n"
     "(COMPORT in korapc.ini)."},
    {"power-on", nullptr, "FILE",
     "send the twenty power-on values of FILE (poweron.dat\n"
     "format); the word saved takes KORApc's own poweron.dat"},
    {"auto-selections", nullptr, "FILE",
     "send the ten auto selections of FILE (an .asl file);\n"
     "the word saved takes KORApc's own autoselect.asl"},
    {"delay", nullptr, "MS",
     "wait MS milliseconds after each character (0 to 1000)\n"
     "instead of DELAY from korapc.ini (default 10); a late\n"
     "answer is awaited up to ECHOGRACE ms (default 200)"},
    {"dry-run", nullptr, nullptr,
     "print the commands each upload would send, one per line,\n"
     "and open no port"},
    {"list-ports", nullptr, nullptr, "print the ports KORApc's Settings tab offers"},
    {"history", nullptr, nullptr,
     "print every upload KORApc and korapc-program made, one\n"
     "line each, newest first"},
    {"show", nullptr, "ID",
     "print upload ID of --history: where, when, by whom, the\n"
     "values sent and how it ended"},
    {"trace", nullptr, "ID", "print every byte upload ID sent and received, with times"},
    {"report", nullptr, "ID", "write upload ID's one-page report to --output FILE.pdf"},
    {"output", nullptr, "FILE", ""},
    {"json", nullptr, nullptr, "print a machine-readable summary on standard output"},
    {"help", "h", nullptr, "print this help and exit"},
    {"version", nullptr, nullptr, "print the version and exit"},
};

// Where the help of each option starts on its line.
constexpr std::size_t kHelpColumn = 26;

// "-h, --help" or "--port PATH", as --help names the option.
std::string Named(const OptionRow& row) {
  std::string text;
  if (row.shortName) text += std::string("-") + row.shortName + ", ";
  text += std::string("--") + row.name;
  if (row.value) text += std::string(" ") + row.value;
  return text;
}

}  // namespace

ParsedOptions ParseProgramOptions(const std::vector<std::string>& args) {
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const OptionRow& row : kOptions) {
    QStringList names;
    if (row.shortName) names << row.shortName;
    names << row.name;
    parser.addOption(row.value ? QCommandLineOption(names, QString(), row.value)
                               : QCommandLineOption(names));
  }

  QStringList arguments{"korapc-program"};
  for (const std::string& arg : args) arguments << Local(arg);

  ParsedOptions parsed;
  ProgramOptions& o = parsed.options;
  // The parser reads every argument even past an error, so --json is known
  // for the error's own report too.
  const bool parsedAll = parser.parse(arguments);
  o.json = parser.isSet("json");
  if (!parsedAll) {
    parsed.error = Local(parser.errorText());
    return parsed;
  }
  o.help = parser.isSet("help");
  o.version = parser.isSet("version");
  if (o.help || o.version) return parsed;

  if (!parser.positionalArguments().isEmpty()) {
    parsed.error = "Unexpected argument '" + Local(parser.positionalArguments().front()) + "'.";
    return parsed;
  }
  for (const QString& value : parser.values("port")) {
    const std::string name = Local(value);
    if (name.empty()) {
      parsed.error = "--port needs the path of a serial device, e.g. /dev/ttyUSB0.";
      return parsed;
    }
    for (const std::string& earlier : o.ports) {
      if (earlier == name) {
        parsed.error = "The port " + name + " is given twice.";
        return parsed;
      }
    }
    o.ports.push_back(name);
  }
  // A repeated file option would leave one of the two files unsent.
  const auto single = [&](const char* option, const char* name,
                          std::optional<std::string>& target) {
    const QStringList values = parser.values(option);
    if (values.size() > 1) {
      parsed.error = std::string(name) + " is given more than once.";
      return false;
    }
    if (!values.isEmpty()) target = Local(values.front());
    if (target && target->empty()) {
      parsed.error = std::string(name) + (std::string_view(option) == "output"
                                              ? " needs a file."
                                              : " needs a file, or the word saved.");
      return false;
    }
    return true;
  };
  std::optional<std::string> delayText;
  if (!single("power-on", "--power-on", o.powerOnFile) ||
      !single("auto-selections", "--auto-selections", o.autoSelectFile) ||
      !single("delay", "--delay", delayText)) {
    return parsed;
  }
  if (delayText) {
    std::size_t used = 0;
    int ms = -1;
    try {
      ms = std::stoi(*delayText, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != delayText->size() || ms < 0 || ms > TKORAComm::kMaxCommandDelay ||
        !std::isdigit(static_cast<unsigned char>(delayText->front()))) {
      parsed.error = "--delay needs a whole number of milliseconds from 0 to " +
                     std::to_string(TKORAComm::kMaxCommandDelay) + ", not '" + *delayText + "'.";
      return parsed;
    }
    o.commandDelay = ms;
  }
  o.dryRun = parser.isSet("dry-run");
  o.listPorts = parser.isSet("list-ports");
  o.history = parser.isSet("history");
  const auto recordId = [&](const char* option, const char* name,
                            std::optional<std::int64_t>& target) {
    const QStringList values = parser.values(option);
    if (values.isEmpty()) return true;
    bool ok = false;
    const qlonglong id = values.front().toLongLong(&ok);
    if (values.size() > 1 || !ok || id < 1 || !values.front().front().isDigit()) {
      parsed.error = std::string(name) + " needs one upload number from --history, not '" +
                     Local(values.join(' ')) + "'.";
      return false;
    }
    target = id;
    return true;
  };
  if (!recordId("show", "--show", o.show) || !recordId("trace", "--trace", o.trace) ||
      !recordId("report", "--report", o.report) || !single("output", "--output", o.output)) {
    return parsed;
  }
  const int reading = int{o.history} + int{o.show.has_value()} + int{o.trace.has_value()} +
                      int{o.report.has_value()};
  if (reading > 1) {
    parsed.error = "Give one of --history, --show, --trace and --report at a time.";
    return parsed;
  }
  if (o.report.has_value() != o.output.has_value()) {
    parsed.error = "--report ID needs --output FILE.pdf, and --output belongs to --report.";
    return parsed;
  }
  if (reading == 1) {
    if (o.powerOnFile || o.autoSelectFile || !o.ports.empty() || o.dryRun || o.listPorts) {
      parsed.error =
          "--history, --show, --trace and --report send nothing; give no port or file with them.";
    }
    return parsed;
  }
  if (!o.listPorts && !o.powerOnFile && !o.autoSelectFile) {
    parsed.error = "Nothing to send: give --power-on FILE, --auto-selections FILE, or both.";
  }
  return parsed;
}

std::string ProgramHelpText() {
  std::string text =
      "Usage: korapc-program [--port PATH]... [--power-on FILE] [--auto-selections FILE]\n"
      "                      [--delay MS] [--dry-run] [--json]\n"
      "       korapc-program --list-ports [--json]\n"
      "       korapc-program --history [--json] | --show ID [--json] | --trace ID\n"
      "       korapc-program --report ID --output FILE.pdf\n"
      "Programs one or more KORA-1 patient simulators, each on its own serial port, all at\n"
      "once: the power-on values first, then the auto selections, as the buttons \"Set Power\n"
      "On Values\" and \"Set Auto Selections\" of KORApc do.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    if (*row.help == '\0') continue;
    std::string line = "  " + Named(row);
    for (const char* help = row.help; *help != '\0';) {
      const char* end = help;
      while (*end != '\0' && *end != '\n') ++end;
      line.resize(std::max(kHelpColumn, line.size() + 1), ' ');
      text += line + std::string(help, end) + "\n";
      line.clear();
      help = *end == '\n' ? end + 1 : end;
    }
  }
  return text +
         "\n"
         "Every file is checked before any port is opened. Progress goes to standard error,\n"
         "live on a terminal; each message KORApc would show in a box is one line there, and\n"
         "one summary line per port goes to standard output. Ctrl+C lets every port finish\n"
         "the upload it is in, sends nothing more, and reports. Every upload is recorded in\n"
         "history.sqlite in $XDG_STATE_HOME/Quorvel/KORApc/ (~/.local/state/Quorvel/KORApc/).\n"
         "\n"
         "Exit status: 0 every port was programmed; 1 a port failed or was stopped;\n"
         "2 bad usage or a file to refuse, and nothing was sent.\n";
}

std::string ProgramVersionText() {
  return std::string("korapc-program (KORApc) ") + KORAPC_VERSION + "\n";
}
