// Rfc2217Session: the Telnet side of an RFC 2217 serial-server connection,
// with no socket: bytes from the server go in, decoded data and the bytes to
// send come out. libtelnet does the framing and the option negotiation; the
// COM-PORT-OPTION (44) sub-negotiation is done here.
//
// Everything the server sends is untrusted: whatever it is, the session ends
// up Ready, Refused or Broken, or goes on waiting for more; it never throws
// and keeps at most a bounded amount of any one sub-negotiation (libtelnet's
// own limit, past which the session is Broken).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct telnet_t;
union telnet_event_t;

// The line as the COM port option sets it. The SerialPort codes are used:
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a
// half, 2 two.
struct ComPortLine {
  std::int32_t baudRate = 9600;
  std::uint8_t byteSize = 8;
  std::uint8_t parity = 0;
  std::uint8_t stopBits = 0;
};

class Rfc2217Session {
 public:
  enum class State {
    Negotiating,  // Start was called (or not yet); replies awaited
    Ready,        // binary both ways, every setting confirmed as asked
    Refused,      // the server declined an option or answered a setting otherwise
    Broken,       // the server broke the Telnet protocol or answered what was never asked
  };

  // The COM port option's commands (client to server; the server answers
  // with the command plus 100).
  static constexpr std::uint8_t kComPortOption = 44;
  static constexpr std::uint8_t kSetBaudRate = 1;
  static constexpr std::uint8_t kSetDataSize = 2;
  static constexpr std::uint8_t kSetParity = 3;
  static constexpr std::uint8_t kSetStopSize = 4;
  static constexpr std::uint8_t kSetControl = 5;
  static constexpr std::uint8_t kPurgeData = 12;
  static constexpr std::uint8_t kServerReply = 100;

  Rfc2217Session();
  ~Rfc2217Session();
  Rfc2217Session(const Rfc2217Session&) = delete;
  Rfc2217Session& operator=(const Rfc2217Session&) = delete;

  // Asks for BINARY in both directions and offers the COM port option. Once
  // the server accepts that option the session asks for line, no flow
  // control (SET-CONTROL 1) and a purge of the server's receive buffer
  // (PURGE-DATA 1), and awaits an answer to each.
  void Start(const ComPortLine& line);

  // Takes count bytes the server sent. Data goes to Data(); the answers the
  // negotiation needs go to the outgoing bytes.
  void Receive(const std::uint8_t* bytes, std::size_t count);

  // Queues data for the serial line, each 0xFF doubled.
  void SendData(const std::uint8_t* data, std::size_t count);

  // Asks a Ready session's server for another line; its answer is not awaited.
  void ChangeLine(const ComPortLine& line);

  // Takes the bytes waiting to go to the server.
  std::string TakeOutgoing();

  // Data received from the serial line, in order, 0xFF undoubled.
  std::deque<std::uint8_t>& Data() { return data_; }

  State CurrentState() const { return state_; }
  // Refused or Broken: what the server did, in a few words, e.g. "the line
  // setting 9600 baud (it answered 115200)". Negotiating: what is still
  // awaited. Ready: "".
  std::string Problem() const;

 private:
  struct Pending {
    std::uint8_t command;
    std::vector<std::uint8_t> value;
    std::string what;  // "9600 baud", for the messages
    bool answered = false;
  };

  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(const telnet_event_t& event);
  void OnComPort(const std::uint8_t* bytes, std::size_t size);
  static std::vector<std::uint8_t> BaudValue(std::int32_t rate);
  static std::vector<Pending> LineRequests(const ComPortLine& line);
  void SendComPort(std::uint8_t command, const std::vector<std::uint8_t>& value);
  void SendSettings();
  void Fail(State state, std::string problem);
  void CheckReady();
  // Follows the server's stream for the refusals libtelnet keeps to itself,
  // and for a sub-negotiation longer than kMaxSubnegotiation, which breaks
  // the session.
  void WatchForRefusals(const std::uint8_t* bytes, std::size_t count);

  telnet_t* telnet_ = nullptr;
  State state_ = State::Negotiating;
  std::string problem_;
  std::deque<std::uint8_t> data_;
  std::string outgoing_;
  ComPortLine line_;
  bool started_ = false;
  bool binaryIn_ = false;   // the server sends binary
  bool binaryOut_ = false;  // the server takes binary
  bool comPort_ = false;    // the server takes the COM port option
  bool settingsSent_ = false;
  std::vector<Pending> pending_;
  // Where WatchForRefusals is in the Telnet stream.
  enum class Scan { Data, Command, Option, Sub, SubCommand };
  Scan scan_ = Scan::Data;
  std::uint8_t scanCommand_ = 0;
  std::size_t subLength_ = 0;

 public:
  // The longest sub-negotiation taken, in bytes; a COM port answer has at
  // most five, a signature a few dozen.
  static constexpr std::size_t kMaxSubnegotiation = 1024;
};
