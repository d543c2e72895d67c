/*
 * Serves operator commands over a Unix socket file and also holds the client that sends them.
 * Start() binds the file and Accept() re-arms itself after each connection; a connection carries
 * one JSON line to Run(), and the Answer goes back as one JSON line before the socket closes.
 * NotACommand() checks the words against the table in Shapes(), then Run() picks the
 * BackendService call. Send() speaks the same protocol from the other end, and Start() uses it to
 * learn whether a server already answers on the path. The connection handlers hold the console
 * weakly and share the connection count in Listener.
 */
#include "server/operator_console.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "server/backend_service.h"

namespace korvask::server {

using nlohmann::json;
using Local = boost::asio::local::stream_protocol;

namespace {

constexpr size_t kMaxConnections = 8;
// Covers a whole connection, from accept until the answer is written, so a silent client cannot
// keep one of the places for good.
constexpr auto kConnectionTime = std::chrono::seconds(10);

// A word as the log shows it: control characters escaped, long ones cut.
std::string Shown(const std::string& word) {
  constexpr size_t kMaxShown = 200;
  std::string out;
  // The limit counts input bytes, not output: each escaped byte grows to four characters, so a
  // newline becomes \x0A.
  for (const char c : word.substr(0, kMaxShown)) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be escaped
    // as control characters, which would garble UTF-8 names.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  if (word.size() > kMaxShown) out += "...";
  return out;
}

// Takes the text only if the whole of it is one finite number. "12abc" fails because parsing stops
// before the end, "1e999" is out of range, and "inf" parses but fails the isfinite check. Bounds
// such as 0 to 1e12 are not checked here.
std::optional<double> Amount(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// As strict as Amount(), for integers: "90" gives 90, while "1.5" stops at the point and is
// refused, as are an empty text and a value beyond 64 bits. Negative numbers pass.
std::optional<int64_t> WholeNumber(const std::string& text) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Counts code points by skipping UTF-8 continuation bytes (binary 10xxxxxx): "é" is the two bytes
// C3 A9 and counts as 1. The inbox limits are in characters, so size() would refuse accented text
// too early.
size_t Characters(const std::string& utf8) {
  size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The reason stands alone on the first line, before the help; Run() relies on that when it logs
// only up to the first newline.
OperatorConsole::Answer Usage(const std::string& what) { return {2, what + "\n" + OperatorConsole::Help()}; }

// Each command's first words and its whole number of words.
struct CommandShape {
  std::vector<std::string_view> head;
  size_t words;
};
// No head is the start of another, so the first match settles which command is meant. The total
// counts the head too: "kick ACCOUNT REASON" is 3. A new command needs an entry here, a branch in
// Run() and a line in Help().
const std::vector<CommandShape>& Shapes() {
  static const std::vector<CommandShape> shapes = {
      {{"online"}, 1},          {{"maintenance", "start"}, 4}, {{"maintenance", "stop"}, 2},
      {{"resource", "set"}, 5}, {{"resource", "grant"}, 5},    {{"inbox"}, 4},
      {{"entity", "set"}, 6},   {{"kick"}, 3},                 {{"clock", "advance"}, 3}};
  return shapes;
}

OperatorConsole::Answer From(const BackendService::OperatorResult& r) { return {r.ok ? 0 : 1, r.message}; }

}  // namespace

// Defined here so that the header needs no asio types; `open` counts accepted connections whose
// answer has not been written yet.
struct OperatorConsole::Listener {
  explicit Listener(boost::asio::io_context& io) : acceptor(io) {}
  Local::acceptor acceptor;
  size_t open = 0;
};

OperatorConsole::OperatorConsole(BackendService& service, std::filesystem::path socketPath, Log log)
    : service_(service), path_(std::move(socketPath)), log_(std::move(log)) {}

// Must stay in this file: destroying the unique_ptr needs the complete Listener type.
OperatorConsole::~OperatorConsole() = default;

std::string OperatorConsole::Help() {
  return "commands:\n"
         "  online                                   who is logged in\n"
         "  maintenance start END MESSAGE            logins refused until END (UTC, 2030-01-02T03:04:05Z)\n"
         "  maintenance stop\n"
         "  resource set ACCOUNT NAME VALUE          a resource's new value (0 to 1e12)\n"
         "  resource grant ACCOUNT NAME AMOUNT       adds to a resource (above 0)\n"
         "  inbox ACCOUNT SUBJECT BODY               a message from the server in the account's inbox\n"
         "  entity set GROUP NAME PROPERTY VALUE     a property of a served entity (until the server stops)\n"
         "  kick ACCOUNT REASON                      closes the account's connections, telling the reason\n"
         "  clock advance SECONDS                    moves the server's clock ahead\n";
}

void OperatorConsole::Start(Server& server) {
  auto listener = std::make_unique<Listener>(server.io());
  const std::string path = path_.string();
  // The path and its closing zero byte must both fit, hence >=: with the 108 bytes of sun_path on
  // Linux, the longest path is 107.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    error_ = "the path " + path + " is too long for a socket file";
    return;
  }
  // A socket file left by a server that did not stop is taken over; a live one is not.
  std::error_code ec;
  // Only a socket is ever removed. A file of another kind at this path stays, and bind() below
  // then fails with an error.
  if (std::filesystem::is_socket(path_, ec)) {
    // A harmless query serves as the probe: code 0 means a live server, while a refused connection
    // or no answer within 2 seconds gives code 1.
    if (Send(path_, {"online"}, 2).code == 0) {
      error_ = "another server answers on " + path;
      return;
    }
    std::filesystem::remove(path_, ec);
  }
  boost::system::error_code bec;
  listener->acceptor.open(Local(), bec);
  if (!bec) listener->acceptor.bind(Local::endpoint(path), bec);
  if (!bec) {
    // The mode is set between bind and listen: until listen() is called connections are refused,
    // so nobody gets in while the file still has its default mode.
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0) bec.assign(errno, boost::system::system_category());
  }
  if (!bec) listener->acceptor.listen(static_cast<int>(kMaxConnections), bec);
  if (bec) {
    error_ = "cannot listen on " + path + ": " + bec.message();
    return;
  }
  // Set only after every step worked. After a failure listener_ stays null, so Stop() returns
  // early and does not delete a socket file that belongs to another server.
  listener_ = std::move(listener);
  Accept();
}

void OperatorConsole::Stop() {
  if (!listener_) return;
  boost::system::error_code ec;
  // Closing aborts the pending accept; its handler then finds the acceptor closed and does not arm
  // another. listener_ itself stays, since handlers of open connections still use its count.
  listener_->acceptor.close(ec);
  std::error_code fec;
  std::filesystem::remove(path_, fec);
}

void OperatorConsole::Accept() {
  // A weak pointer, so that a waiting accept does not keep the console alive.
  std::weak_ptr<OperatorConsole> weak = weak_from_this();
  listener_->acceptor.async_accept([weak](const boost::system::error_code& ec, Local::socket socket) {
    const auto self = weak.lock();
    if (!self || !self->listener_ || !self->listener_->acceptor.is_open()) return;
    if (!ec) {
      // Only the server's own user: the file's mode says so, the peer's credentials make sure.
      ucred peer{};
      socklen_t size = sizeof peer;
      const bool mine = ::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                        peer.uid == ::getuid();
      if (!mine) {
        self->log_("console: a connection of another user was refused");
      } else if (self->listener_->open >= kMaxConnections) {
        self->log_("console: too many connections at once; one was refused");
      } else {
        // Shared by the timer, read and write handlers, and freed when the last of them is gone.
        // The buffer and `out` live here because asynchronous calls need them to last until they
        // complete.
        struct Connection {
          explicit Connection(Local::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
          Local::socket socket;
          boost::asio::streambuf in{kMaxRequest};
          boost::asio::steady_timer timer;
          std::string out;
        };
        auto c = std::make_shared<Connection>(std::move(socket));
        // Balanced by the decrement in the write handler, which also runs when the write fails, so
        // a place is given back on errors too.
        ++self->listener_->open;
        c->timer.expires_after(kConnectionTime);
        // When time runs out the close aborts a pending read; the read handler then tries to write
        // an error, that write fails on the closed socket, and its handler frees the place.
        c->timer.async_wait([c](const boost::system::error_code& e) {
          if (!e) {
            boost::system::error_code ignored;
            c->socket.close(ignored);
          }
        });
        // The buffer holds at most kMaxRequest bytes, so a longer line ends here with an error
        // instead of growing in memory.
        boost::asio::async_read_until(c->socket, c->in, '\n', [weak, c](const boost::system::error_code& e, size_t) {
          const auto self = weak.lock();
          if (!self || !self->listener_) return;
          Answer answer;
          if (e) {
            answer = {2, "a command is one line of at most 65536 bytes"};
          } else {
            // Takes everything buffered, including what came after the newline, so a second
            // command on the same connection makes the JSON invalid and neither is run.
            std::string line((std::istreambuf_iterator<char>(&c->in)), std::istreambuf_iterator<char>());
            // With exceptions off, bad JSON gives a discarded value, which is no array, so it gets
            // the same answer as a wrong shape.
            const json request = json::parse(line, nullptr, false);
            std::vector<std::string> words;
            bool ok = request.is_array() && request.size() <= 16;
            for (const auto& w : request) {
              // Once `ok` is false it stays so, and no further word is copied.
              ok = ok && w.is_string();
              if (ok) words.push_back(w.get<std::string>());
            }
            answer = ok ? self->Run(words) : Answer{2, "a command is a JSON array of at most 16 texts"};
          }
          // dump() escapes newlines inside the text, so even the multi-line help travels as one
          // line.
          c->out = json{{"code", answer.code}, {"text", answer.text}}.dump() + "\n";
          boost::asio::async_write(c->socket, boost::asio::buffer(c->out),
                                   [weak, c](const boost::system::error_code&, size_t) {
                                     boost::system::error_code ignored;
                                     // Cancelling ends the timer's wait, whose handler would
                                     // otherwise hold the connection for the rest of its time.
                                     c->timer.cancel();
                                     c->socket.close(ignored);
                                     if (const auto self = weak.lock(); self && self->listener_) --self->listener_->open;
                                   });
        });
      }
    }
    // Reached after errors and refusals too, so one failed accept does not end the console.
    self->Accept();
  });
}

std::optional<OperatorConsole::Answer> OperatorConsole::NotACommand(const std::vector<std::string>& words) {
  if (words.empty()) return Usage("no command given");
  for (const auto& shape : Shapes()) {
    // The size check comes first so that equal() cannot read past the end of `words`. The single
    // word "maintenance" is shorter than both of its heads and ends as an unknown command.
    if (words.size() < shape.head.size() || !std::equal(shape.head.begin(), shape.head.end(), words.begin())) continue;
    if (words.size() == shape.words) return std::nullopt;
    return Usage("wrong number of words for this command");
  }
  return Usage("unknown command \"" + Shown(words[0]) + "\"");
}

OperatorConsole::Answer OperatorConsole::Run(const std::vector<std::string>& words) {
  // An inner function, so that each early return below still passes through the logging at the
  // end.
  const auto run = [&]() -> Answer {
    const auto is = [&](std::initializer_list<const char*> head, size_t count) {
      if (words.size() < head.size()) return false;
      size_t i = 0;
      for (const char* h : head)
        if (words[i++] != h) return false;
      return words.size() == count;
    };
    // From here on the words fit one of the shapes, so the fixed indices below are in range.
    if (const auto bad = NotACommand(words)) return *bad;
    if (is({"online"}, 1)) {
      const auto players = service_.OnlinePlayers();
      if (players.empty()) return {0, "nobody is logged in"};
      std::string text = std::to_string(players.size()) + " logged in:";
      for (const auto& p : players)
        text += "\n" + p.accountId + " " + Shown(p.nickname) + " (" + std::to_string(p.connections) + " connections)";
      return {0, text};
    }
    // The service takes the message first and the end time second, the reverse of the command
    // line. Both are strings, so a swap would still compile.
    if (is({"maintenance", "start"}, 4)) return From(service_.StartMaintenance(words[3], words[2]));
    if (is({"maintenance", "stop"}, 2)) return From(service_.StopMaintenance());
    if (is({"resource", "set"}, 5) || is({"resource", "grant"}, 5)) {
      const auto value = Amount(words[4]);
      if (!value) return {1, "\"" + Shown(words[4]) + "\" is not a number"};
      return From(words[1] == "set" ? service_.SetResource(words[2], words[3], *value)
                                    : service_.GrantResource(words[2], words[3], *value));
    }
    if (is({"inbox"}, 4)) {
      const auto& mail = service_.Options().mail;
      // A subject is required, whereas an empty body is allowed.
      if (words[2].empty() || Characters(words[2]) > mail.maxSubjectLength)
        return {1, "the subject must be 1 to " + std::to_string(mail.maxSubjectLength) + " characters"};
      if (Characters(words[3]) > mail.maxBodyLength)
        return {1, "the body holds at most " + std::to_string(mail.maxBodyLength) + " characters"};
      const auto stored = service_.SendInboxMessage(
          words[1], {{"fromId", "SERVER"}, {"subject", words[2]}, {"body", words[3]}});
      if (!stored) return {1, "there is no account " + words[1]};
      return {0, "message " + stored->value("id", "") + " is in the inbox of " + words[1]};
    }
    if (is({"entity", "set"}, 6)) return From(service_.ChangeEntity(words[2], words[3], words[4], words[5]));
    if (is({"kick"}, 3)) return From(service_.Kick(words[1], words[2]));
    if (is({"clock", "advance"}, 3)) {
      const auto seconds = WholeNumber(words[2]);
      if (!seconds) return {1, "\"" + Shown(words[2]) + "\" is not a whole number of seconds"};
      return From(service_.MoveClockAhead(*seconds));
    }
    // Reached only if Shapes() lists a command that has no branch above.
    return Usage("unknown command \"" + Shown(words[0]) + "\"");
  };
  const Answer answer = run();
  std::string line = "console:";
  for (const auto& w : words) line += " " + Shown(w);
  line += answer.code == 0 ? ": done: " : answer.code == 1 ? ": refused: " : ": not a command: ";
  // A usage answer is cut before the help text. Other answers go through Shown(), which escapes
  // the newlines of the "online" list, so a command takes one line in the log.
  line += answer.code == 2 ? answer.text.substr(0, answer.text.find('\n')) : Shown(answer.text);
  if (log_) log_(line);
  return answer;
}

OperatorConsole::Answer OperatorConsole::Send(const std::filesystem::path& socketPath,
                                              const std::vector<std::string>& words, int timeoutSeconds) {
  const std::string path = socketPath.string();
  // Failures on the client side get code 1, so code 0 can come only from a server's own answer.
  const auto fail = [&](const std::string& why) { return Answer{1, "no server answers on " + path + ": " + why}; };
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return fail("the path is too long for a socket file");
  address.sun_family = AF_UNIX;
  // The extra byte copies the closing zero; the length check above made room for it.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::strerror(errno));
  // Closes the descriptor on each of the returns below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return fail(std::strerror(errno));
  // Newlines inside a word are escaped by dump(), so the one added here is the only one and marks
  // the end of the request.
  const std::string request = json(words).dump() + "\n";
  for (size_t sent = 0; sent < request.size();) {
    // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
    // error return rather than a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return fail(std::strerror(errno));
    sent += static_cast<size_t>(n);
  }
  std::string reply;
  // Counts from the moment the request has been sent, and holds for the whole reply, not for each
  // piece of it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (reply.find('\n') == std::string::npos && reply.size() < kMaxRequest * 4) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail("no answer in time");
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted wait goes back to the top, where the deadline decides whether to
    // go on.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
  }
  // Without a newline find() gives npos and the whole reply is parsed; an empty or broken one
  // fails the checks below.
  const json answer = json::parse(reply.substr(0, reply.find('\n')), nullptr, false);
  if (!answer.is_object() || !answer.contains("code") || !answer["code"].is_number_integer() ||
      !answer.contains("text") || !answer["text"].is_string())
    return fail("the answer cannot be read");
  return {answer["code"].get<int>(), answer["text"].get<std::string>()};
}

}  // namespace korvask::server
