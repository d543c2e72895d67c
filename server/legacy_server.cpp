#include "server/legacy_server.h"

#include <deque>
#include <random>

#include <boost/asio.hpp>

#include "core/byte_codec.h"
#include "core/date_time.h"
#include "core/force_fix_util.h"
#include "core/util.h"
#include "engine/hex.h"
#include "engine/log.h"
#include "engine/json_reader.h"
#include "server/detail/limit_log.h"

namespace korvask::server {
namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using nlohmann::json;

namespace {

// The generator is shared and its state changes with each draw, so the lock is needed: AddAccount
// calls this on the caller's thread while logins call it on the io thread.
std::string RandomHex(size_t bytes) {
  static std::mutex m;
  static std::mt19937_64 g{std::random_device{}()};
  std::lock_guard lock(m);
  std::string s;
  for (size_t i = 0; i < bytes; ++i) {
    const auto b = static_cast<uint8_t>(g() & 0xFF);
    engine::hex::AppendBytes(s, std::span(&b, 1));
  }
  return s;
}

// A string comes back without quotes and other values as their JSON text, so a field sent as 5 or
// as "5" reads the same to the numeric parsing further on.
std::string Text(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// The prefix counts only the compressed payload, not its own four bytes: a 300-byte payload is
// announced as 300 and takes 304 bytes on the wire. Feed reads the same layout.
std::vector<uint8_t> Record(const json& group) {
  const std::string text = group.dump();
  const auto payload =
      Velmo::Core::Util::Compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  Velmo::Core::ByteWriter out(4 + payload.size());
  out.WriteUInt32(static_cast<uint32_t>(payload.size()));
  out.WriteBytes(payload);
  return out.Take();
}

// The payload is an object even when there is nothing to send, and its values are strings, so
// callers convert numbers, flags and nested lists to text first.
json Frame(const std::string& type, const std::map<std::string, std::string>& payload = {}) {
  json p = json::object();
  for (const auto& [k, v] : payload) p[k] = v;
  return {{"type", type}, {"payload", p}};
}

}  // namespace

struct LegacyServer::Impl : std::enable_shared_from_this<LegacyServer::Impl> {
  struct Connection;

  // One login: it outlives its TCP connections, so a resume can take it over.
  struct Logical {
    std::string connectionToken;
    std::string accountToken;
    // Raised before use, so the first group gets id 1 and 0 remains free to mark unnumbered
    // groups.
    int32_t nextGroupId = 0;
    // Sent groups by id, kept until their DELIVER arrives. The map's ordering makes a resume
    // replay them in the order they were first sent.
    std::map<int32_t, json> unacked;
    // Belongs to the login and not to the socket, so a group the client repeats after a resume is
    // still recognised.
    std::set<int32_t> receivedIds;
    // Weak because the connection owns its login through a shared pointer; a strong pointer back
    // would keep both alive forever.
    std::weak_ptr<Connection> current;
  };

  // Kept alive by the server's list and by the `self` captured in each pending handler, so it must
  // be created through make_shared.
  struct Connection : std::enable_shared_from_this<Connection> {
    Connection(Impl& owner, tcp::socket s)
        : impl(owner), socket(std::move(s)), keepAlive(socket.get_executor()), loginTimer(socket.get_executor()) {}
    Impl& impl;
    tcp::socket socket;
    asio::steady_timer keepAlive;
    asio::steady_timer loginTimer;
    std::array<uint8_t, 4096> buffer{};
    // A deque, because async_write reads from the front element while new records are appended,
    // and push_back on a deque leaves references to existing elements valid.
    std::deque<std::vector<uint8_t>> writes;
    size_t writeBytes = 0;  // in `writes`
    size_t held = 0;        // counted in the server's buffered bytes
    // True while one async_write is in flight; a second one started meanwhile could mix its bytes
    // into the first record.
    bool writing = false;
    bool closed = false;
    // Record splitting.
    uint32_t counter = 0, length = 0;
    // Kept between reads, since a prefix can be cut anywhere by the arrival of the data.
    uint8_t lengthBytes[4]{};
    std::vector<uint8_t> payload;
    std::shared_ptr<Logical> logical;

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // object.
    void Begin() {
      Read();
      ScheduleKeepAlive();
      loginTimer.expires_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::duration<double>(impl.options.loginTimeLimit)));
      // Runs once and is not cancelled by a login; it checks `logical` when it fires. A resume
      // counts only when its answer has run, so a long resume delay can use up this limit.
      loginTimer.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (ec || self->closed || self->logical) return;
        self->impl.limits.Note("a connection did not log in in time");
        self->Close();
      });
    }
    // The unfinished record's memory, in the server's total.
    void Account() {
      // Capacity is counted rather than size because a growing vector reserves more than it holds.
      // A closed connection counts as 0, which gives its whole share back.
      const size_t now = closed ? 0 : payload.capacity();
      // Swaps this connection's old share for the new one: with a total of 1000, 100 held and 400
      // now, the total becomes 1300.
      impl.buffered = impl.buffered - held + now;
      const bool grew = now > held;
      // Must be stored before Close, which calls Account again and subtracts `held` from the
      // total.
      held = now;
      // Only growth can trigger the close, so the connection that pushes the total over the limit
      // is dropped, not one that is shrinking or idle.
      if (grew && impl.buffered > impl.options.maxBuffered) {
        impl.limits.Note("unfinished records over the server's buffer limit");
        Close();
      }
    }
    // The next read starts only after Feed has consumed the buffer, so a single buffer per
    // connection is enough.
    void Read() {
      auto self = shared_from_this();
      socket.async_read_some(asio::buffer(buffer), [self](boost::system::error_code ec, size_t n) {
        if (ec) return self->Close();
        // Bad lengths, malformed JSON and unparsable numbers surface as exceptions. Caught here
        // they cost this one connection; uncaught they would leave through the io_context's run
        // call.
        try {
          self->Feed(n);
        } catch (const std::exception& e) {
          engine::Log::Warning(std::string("legacy server: ") + e.what());
          return self->Close();
        }
        self->Account();
        // A frame handler or the buffer limit may have closed the socket already.
        if (!self->closed) self->Read();
      });
    }
    // Works byte by byte, so records may be split or joined freely across reads. `counter`
    // includes the prefix: for the bytes 03 00 00 00 the length is 3, the next three bytes go to
    // the payload, and at counter 7 the test 7 - 4 == 3 completes the record.
    void Feed(size_t n) {
      for (size_t i = 0; i < n; ++i) {
        const uint8_t b = buffer[i];
        ++counter;
        if (counter <= 4) {
          lengthBytes[counter - 1] = b;
          if (counter == 4) {
            // A zero length is a keep-alive: the counter restarts and nothing is dispatched. An
            // oversized length is refused here, before a payload byte is stored.
            length = static_cast<uint32_t>(Velmo::Core::ByteReader::GetLE(lengthBytes, 4));
            if (length == 0)
              counter = 0;
            else if (length > impl.options.maxRecordLength)
              throw std::runtime_error("record length beyond the limit");
          }
          continue;
        }
        payload.push_back(b);
        if (counter - 4 == length) {
          // The payload is moved out and the counter reset before dispatch, so the splitter is
          // ready for the next record and Account later sees only what is still unfinished.
          auto bytes = std::move(payload);
          payload = {};
          counter = 0;
          impl.OnRecord(*this, bytes);
          // The record may have closed the connection; the rest of the buffer is then dropped.
          if (closed) return;
        }
      }
    }
    // Each firing arms the next, and `silent` is looked up at each tick, so keep-alives come back
    // once that fault is switched off.
    void ScheduleKeepAlive() {
      keepAlive.expires_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::duration<double>(impl.options.keepAlivePeriod)));
      auto self = shared_from_this();
      keepAlive.async_wait([self](boost::system::error_code ec) {
        if (ec || self->closed) return;
        // Four zero bytes are a record prefix with length 0, the same form that Feed skips.
        if (!self->impl.Faults().silent) self->WriteRaw(std::vector<uint8_t>(4, 0));
        self->ScheduleKeepAlive();
      });
    }
    void WriteRaw(std::vector<uint8_t> bytes) {
      if (closed) return;
      // Counts queued bytes including the record being written, which is subtracted only when its
      // write completes.
      writeBytes += bytes.size();
      // Each byte becomes a queue entry with its own async_write, so an 8-byte record takes eight
      // writes.
      if (impl.Faults().splitWrites) {
        for (uint8_t b : bytes) writes.push_back({b});
      } else {
        writes.push_back(std::move(bytes));
      }
      // Checked after queueing, so the record that crosses the limit closes the connection instead
      // of being sent.
      if (writeBytes > impl.options.maxQueuedOutput) {
        impl.limits.Note("a client's unread output over its limit");
        return Close();
      }
      Pump();
    }
    // With `silent` set the group is dropped only here; SendNumbered has already stored it as
    // unacknowledged, so a later resume can still deliver it.
    void WriteGroup(const json& group) {
      if (impl.Faults().silent) return;
      WriteRaw(Record(group));
    }
    // Called after each enqueue and each completed write; it does nothing while a write is in
    // flight, and that write's completion carries on with the queue.
    void Pump() {
      if (writing || writes.empty() || closed) return;
      writing = true;
      auto self = shared_from_this();
      asio::async_write(socket, asio::buffer(writes.front()), [self](boost::system::error_code ec, size_t) {
        self->writing = false;
        if (ec) return self->Close();
        self->writeBytes -= self->writes.front().size();
        // Popped only on completion, since the write needs the front buffer until then.
        self->writes.pop_front();
        self->Pump();
      });
    }
    // Does not wait for queued output. `closed` is set first so that repeated calls return at
    // once. The login is left untouched, which is what lets another socket resume it. The queue is
    // kept too, because an aborted write may still refer to its front. Forget drops the list's
    // reference, so the caller must hold one of its own.
    void Close() {
      if (closed) return;
      closed = true;
      boost::system::error_code ec;
      keepAlive.cancel();
      loginTimer.cancel();
      socket.shutdown(tcp::socket::shutdown_both, ec);
      socket.close(ec);
      Account();
      impl.Forget(this);
    }
  };

  Impl(asio::io_context& io, Options o) : io(io), options(o), acceptor(io), udpSocket(io) {}

  asio::io_context& io;
  Options options;
  tcp::acceptor acceptor;
  udp::socket udpSocket;
  std::array<uint8_t, 512> datagram{};
  udp::endpoint datagramFrom;

  // Not recursive: Faults, Forget, Login and Content lock it themselves and must be called without
  // it, while AccountOf and UpdateAccount expect it to be held. It also guards the login and
  // connection lists.
  mutable std::mutex mutex;  // accounts, faults, counters; sockets stay on the io thread
  std::map<std::string, LegacyAccount> accounts;
  LegacyServerFaults faults;
  std::map<std::string, int> received;
  // Entries stay after their socket closes, because Resume looks them up here.
  std::map<std::string, std::shared_ptr<Logical>> logicals;  // by connection token
  std::vector<std::shared_ptr<Connection>> connections;
  // Raised before use, so the first generated id is 1001.
  int64_t nextAccountId = 1000;
  size_t buffered = 0;  // io thread
  detail::LimitLog limits{"legacy server"};

  // Returns a copy, so a handler can test several switches from one consistent snapshot without
  // holding the lock.
  LegacyServerFaults Faults() const {
    std::lock_guard lock(mutex);
    return faults;
  }

  void Forget(Connection* c) {
    std::lock_guard lock(mutex);
    std::erase_if(connections, [c](const auto& p) { return p.get() == c; });
  }

  void Accept() {
    auto self = shared_from_this();
    acceptor.async_accept([self](boost::system::error_code ec, tcp::socket socket) {
      if (ec) return;
      boost::system::error_code opt;
      size_t open = 0;
      {
        std::lock_guard lock(self->mutex);
        open = self->connections.size();
      }
      // The surplus socket is accepted and then closed: with a limit of 256, the 257th connection
      // ends at once. Accept must still be called again, or the listener would stop taking
      // clients.
      if (open >= self->options.maxConnections) {
        self->limits.Note("too many connections (" + std::to_string(self->options.maxConnections) + ")");
        socket.close(opt);
        return self->Accept();
      }
      socket.set_option(tcp::no_delay(true), opt);
      auto c = std::make_shared<Connection>(*self, std::move(socket));
      {
        // Listed before Begin, so that a Close from then on finds the entry to remove.
        std::lock_guard lock(self->mutex);
        self->connections.push_back(c);
      }
      c->Begin();
      self->Accept();
    });
  }

  // The content is ignored; arrivals are only counted, under a key that ReceivedCount can be asked
  // for. One receive is pending at a time, so the buffer and sender endpoint can be shared.
  void ReceiveDatagrams() {
    auto self = shared_from_this();
    udpSocket.async_receive_from(asio::buffer(datagram), datagramFrom, [self](boost::system::error_code ec, size_t) {
      if (ec == asio::error::operation_aborted) return;
      {
        std::lock_guard lock(self->mutex);
        ++self->received["<datagram>"];
      }
      self->ReceiveDatagrams();
    });
  }

  // Sends a frame in a numbered group of the connection's login.
  void SendNumbered(Connection& c, json frame) {
    if (!c.logical) return;
    const int32_t id = ++c.logical->nextGroupId;
    json group = {{"frames", json::array({std::move(frame)})}, {"id", id}};
    // Stored before writing, so a group lost with the socket is replayed on resume.
    c.logical->unacked[id] = group;
    c.WriteGroup(group);
    // The copy carries the same id, so one acknowledgement covers both.
    if (Faults().duplicateGroups) c.WriteGroup(group);
  }

  // A record that cannot be inflated within the limit, parsed or recognised as a group throws, and
  // Read then closes the connection.
  void OnRecord(Connection& c, const std::vector<uint8_t>& payload) {
    const auto inflated = Velmo::Core::Util::Decompress(payload, options.maxInflatedLength);
    const json group = engine::ParseJsonOrThrow(std::string_view(reinterpret_cast<const char*>(inflated.data()), inflated.size()));
    if (!group.is_object() || !group.contains("frames") || !group["frames"].is_array())
      throw std::runtime_error("record is not a frame group");
    const int32_t id = group.value("id", 0);
    bool repeated = false;
    if (id > 0) {
      // Acknowledged before the frames are handled, and again for a repeat, since the client may
      // have missed the first answer. The answer itself has id 0, so it asks for no
      // acknowledgement.
      c.WriteGroup({{"frames", json::array({Frame("DELIVER", {{"deliverId", std::to_string(id)}})})}, {"id", 0}});
      // insert reports false for an id already seen: if group 7 arrives twice, two DELIVERs go out
      // but its frames are handled once. Before a login there is nowhere to record ids.
      if (c.logical) repeated = !c.logical->receivedIds.insert(id).second;
    }
    for (const auto& frame : group["frames"]) {
      const std::string type =
          frame.contains("type") && frame["type"].is_string() ? frame["type"].get<std::string>() : "";
      const json payloadObj = frame.value("payload", json::object());
      // Handled even in a repeated group, because erasing an id that is already gone changes
      // nothing.
      if (type == "DELIVER") {
        if (c.logical) c.logical->unacked.erase(std::stoi(Text(payloadObj.value("deliverId", json("0")))));
        continue;
      }
      if (repeated) continue;
      {
        // The lock ends before OnFrame, whose handlers take it themselves.
        std::lock_guard lock(mutex);
        ++received[type];
      }
      OnFrame(c, type, frame, payloadObj);
      if (c.closed) return;
    }
  }

  // A missing key gives an empty string. Where the caller parses a number from it, std::stoll
  // throws and the connection is closed.
  std::string Str(const json& payload, const char* key) {
    auto it = payload.find(key);
    return it == payload.end() ? std::string() : Text(*it);
  }

  // Every login gets a fresh Logical and connection token, so its numbering restarts: LOGED_IN
  // goes out as group 1 and CONTENT as group 2.
  void Login(Connection& c, const std::string& token, bool first) {
    auto logical = std::make_shared<Logical>();
    logical->connectionToken = RandomHex(16);
    logical->accountToken = token;
    logical->current = c.weak_from_this();
    {
      std::lock_guard lock(mutex);
      logicals[logical->connectionToken] = logical;
    }
    // Must precede the sends, as SendNumbered does nothing for a connection without a login.
    c.logical = logical;
    SendNumbered(c, Frame("LOGED_IN", {{"isFirstLogin", first ? "True" : "False"}, {"loginToken", token}}));
    SendNumbered(c, Content(token, logical->connectionToken));
    if (Faults().dropAfterContent) c.Close();
  }

  json Content(const std::string& token, const std::string& connectionToken) {
    LegacyAccount a;
    {
      std::lock_guard lock(mutex);
      // Copied under the lock so that the JSON can be built without it. at() throws for an unknown
      // token; both paths into Login have just stored or checked theirs.
      a = accounts.at(token);
    }
    // Frame takes only strings, so these lists are sent as JSON text inside the JSON. An object's
    // data is encoded once more within that: {"a":1} becomes the string "{\"a\":1}" in its entry.
    json prefs = json::array(), objects = json::array();
    for (const auto& p : a.prefs) prefs.push_back({{"type", p.type}, {"key", p.key}, {"value", p.value}});
    for (const auto& o : a.publicObjects)
      objects.push_back({{"tag", o.tag}, {"name", o.name}, {"data", o.data.dump()}});
    const std::string now = Velmo::Core::ForceFixUtil::DateTimeToString(Velmo::Core::DateTime::UtcNow());
    return Frame("CONTENT", {{"networkFrameRate", "7"},
                             {"lastUpdateVersion", "1.0.0"},
                             {"nickname", a.nickname},
                             {"avatar", a.avatar},
                             {"level", std::to_string(a.level)},
                             {"experience", std::to_string(a.experience)},
                             {"accountId", std::to_string(a.accountId)},
                             {"coins", std::to_string(a.coins)},
                             {"gems", std::to_string(a.gems)},
                             {"trophy", std::to_string(a.trophy)},
                             {"league_trophy", std::to_string(a.leagueTrophy)},
                             {"league_flag", std::to_string(a.leagueFlag)},
                             {"fireBaseToken", ""},
                             {"udpHeaderId", "1"},
                             {"connectionToken", connectionToken},
                             {"dateTime", now},
                             {"registerDateTime", now},
                             {"fuelCount", "5"},
                             {"prefrences", prefs.dump()},
                             {"timers", "[]"},
                             {"publicObjects", objects.dump()},
                             {"storeData", "[]"},
                             {"promotionData", "[]"},
                             {"publicInboxMessages", "[]"},
                             {"privateInboxMessages", "[]"},
                             {"gambles", "[]"},
                             {"RemoteParams", R"({"remoteLineValues":[],"keyValueParams":[]})"},
                             {"max2XPerDay", "3"},
                             {"maxUpgradeVideoPerDay", "3"},
                             {"prizeVideoInterval_min", "30"},
                             {"maxFuelVideoPerDay", "3"},
                             {"hasClub", "False"},
                             {"purchases", "[]"}});
  }

  // The caller must hold the mutex for as long as it uses the pointer, which points into the map.
  // Null means not logged in or no such account.
  LegacyAccount* AccountOf(Connection& c) {
    if (!c.logical) return nullptr;
    auto it = accounts.find(c.logical->accountToken);
    return it == accounts.end() ? nullptr : &it->second;
  }

  void OnFrame(Connection& c, const std::string& type, const json& frame, const json& p) {
    if (type == "REGISTER") {
      Register(c);
    } else if (type == "LOGIN") {
      LoginFrame(c, p);
    } else if (type == "RESUME") {
      Resume(c, p);
    } else if (type == "REQUEST") {
      ProfileRequest(c, frame, p);
    } else if (type == "DISCONNECT") {
      c.Close();
    } else {
      // Other types land here and are ignored before a login. The lock covers both the lookup and
      // the change.
      std::lock_guard lock(mutex);
      if (LegacyAccount* a = AccountOf(c)) UpdateAccount(*a, type, p);
    }
  }

  void Register(Connection& c) {
    LegacyAccount a;
    std::string token;
    {
      std::lock_guard lock(mutex);
      a.accountId = ++nextAccountId;
      token = a.token = RandomHex(16);
      accounts[token] = a;
    }
    // Outside the lock, because Login takes the same mutex.
    Login(c, token, true);
  }

  void LoginFrame(Connection& c, const json& p) {
    const std::string token = Str(p, "loginToken");
    bool known;
    {
      std::lock_guard lock(mutex);
      known = accounts.count(token) > 0;
    }
    const auto f = Faults();
    // An unknown token is answered with reason 1 even when the refusal fault sets another. The
    // socket stays open, so the client can try again until the login timer fires.
    if (!known || f.refuseLogin) {
      c.WriteGroup({{"frames",
                     json::array({Frame("DISCONNECT", {{"reason", std::to_string(known ? f.refuseLoginReason : 1)}})})},
                    {"id", 0}});
      return;
    }
    Login(c, token, false);
  }

  // Resumes the logical connection named in the frame on this socket (after the fault's delay).
  void Resume(Connection& c, const json& p) {
    std::shared_ptr<Logical> logical;
    {
      std::lock_guard lock(mutex);
      auto it = logicals.find(Str(p, "ConnectionToken"));
      // Both tokens must match. An unknown connection token and a wrong login token lead to the
      // same NOT_RESUME answer.
      if (it != logicals.end() && it->second->accountToken == Str(p, "loginToken")) logical = it->second;
    }
    const auto f = Faults();
    // May run later, so it holds the connection weakly and checks it again. `refuse` is captured
    // now: changing the faults during the delay does not alter this answer.
    auto answer = [this, logical, weak = c.weak_from_this(), refuse = f.refuseResume] {
      auto conn = weak.lock();
      if (!conn || conn->closed) return;
      if (!logical || refuse) {
        conn->WriteGroup({{"frames", json::array({Frame("NOT_RESUME")})}, {"id", 0}});
        return;
      }
      // The previous socket is closed so that one login never writes to two. The comparison keeps
      // a client that resumes on its own socket from being cut off.
      if (auto old = logical->current.lock(); old && old.get() != conn.get()) old->Close();
      logical->current = conn;
      conn->logical = logical;
      // Sent before the replay, so the client learns that it has resumed before old groups arrive
      // with their original ids.
      conn->WriteGroup({{"frames", json::array({Frame("RESUME")})}, {"id", 0}});
      for (const auto& [id, group] : logical->unacked) conn->WriteGroup(group);
    };
    if (f.resumeDelaySeconds > 0) {
      auto timer = std::make_shared<asio::steady_timer>(io);
      timer->expires_after(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(f.resumeDelaySeconds)));
      // The handler captures the timer to keep it alive; destroying it would cancel the wait.
      timer->async_wait([timer, answer](boost::system::error_code ec) {
        if (!ec) answer();
      });
    } else {
      answer();
    }
  }

  void ProfileRequest(Connection& c, const json& frame, const json& p) {
    // Requests with another name get no reply.
    if (Str(p, "requestName") != "profile" || Faults().holdProfileReply) return;
    const int64_t wanted = std::stoll(Str(p, "accountId"));
    json profile = {{"exist", false}};
    {
      std::lock_guard lock(mutex);
      // Accounts are keyed by token, so finding one by id means scanning the map. If none matches,
      // the reply stays at "exist": false.
      for (const auto& [token, a] : accounts) {
        if (a.accountId != wanted) continue;
        json objects = json::array();
        for (const auto& o : a.publicObjects)
          objects.push_back({{"tag", o.tag}, {"name", o.name}, {"data", o.data.dump()}});
        profile = {{"exist", true},      {"userId", a.accountId}, {"nikename", a.nickname},
                   {"rank", 1},          {"level", a.level},      {"experience", a.experience},
                   {"avatar", a.avatar}, {"trophy", a.trophy},    {"publicObjects", objects.dump()},
                   {"wons", a.wins},     {"lose", a.lose}};
      }
    }
    json reply = Frame("REQUEST_RESPONSE", {{"data", profile.dump()}});
    // Echoes the id inside the request frame, which is separate from the group's id, so the client
    // can pair the reply with its request.
    if (frame.contains("id")) reply["id"] = frame["id"];
    SendNumbered(c, reply);
  }

  // The account changes a logged-in client sends; the caller holds the mutex.
  void UpdateAccount(LegacyAccount& account, const std::string& type, const json& p) {
    LegacyAccount* a = &account;
    if (type == "UPDATE_PREFRENCES") {
      const std::string t = Str(p, "type"), k = Str(p, "key"), v = Str(p, "value");
      // Type and key together identify a preference, so a second update with the same pair
      // overwrites the value instead of adding an entry.
      auto it =
          std::find_if(a->prefs.begin(), a->prefs.end(), [&](const auto& x) { return x.type == t && x.key == k; });
      if (it == a->prefs.end())
        a->prefs.push_back({t, k, v});
      else
        it->value = v;
    } else if (type == "UPDATE_PUBLIC_OBJECT") {
      const std::string t = Str(p, "tag"), n = Str(p, "name");
      json data = engine::ReadJson(Str(p, "data"));
      auto it = std::find_if(a->publicObjects.begin(), a->publicObjects.end(),
                             [&](const auto& x) { return x.tag == t && x.name == n; });
      if (it == a->publicObjects.end())
        a->publicObjects.push_back({t, n, data});
      else
        it->data = data;
    } else if (type == "SET_NICKNAME") {
      a->nickname = Str(p, "newNickname");
    } else if (type == "SET_AVATAR") {
      a->avatar = Str(p, "newAvatar");
    } else if (type == "EARN_COINS") {
      a->coins += std::stoll(Str(p, "count"));
    } else if (type == "USE_COINS") {
      a->coins -= std::stoll(Str(p, "count"));
    } else if (type == "EARN_GEMS") {
      a->gems += std::stoll(Str(p, "count"));
    } else if (type == "USE_GEMS") {
      a->gems -= std::stoll(Str(p, "count"));
    }
  }
};

LegacyServer::LegacyServer(asio::io_context& io, Options options) : impl_(std::make_shared<Impl>(io, options)) {}

// Stop only posts the closing; the posted lambda shares ownership of the Impl, so it can run after
// this object is gone.
LegacyServer::~LegacyServer() { Stop(); }

void LegacyServer::Start() {
  auto& impl = *impl_;
  for (int attempt = 0;; ++attempt) {
    boost::system::error_code ec;
    tcp::acceptor acceptor(impl.io);
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), impl.options.port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint, ec);
    if (ec) throw boost::system::system_error(ec);
    acceptor.listen();
    // With port 0 the system picks the port, and UDP must then bind to the same number.
    const uint16_t chosen = acceptor.local_endpoint().port();
    udp::socket udpSocket(impl.io);
    udpSocket.open(udp::v4());
    udpSocket.bind(udp::endpoint(asio::ip::make_address("127.0.0.1"), chosen), ec);
    if (ec) {
      // A fixed port cannot be swapped, so its failure is final. With port 0, attempts 0 to 20
      // retry and the 22nd failure throws.
      if (impl.options.port != 0 || attempt > 20) throw boost::system::system_error(ec);
      // Leaving the iteration destroys the local acceptor, which frees its TCP port.
      continue;  // the UDP side of this port is taken: pick another
    }
    // Moved in only once both binds succeeded, so a failed Start leaves the members as they were.
    impl.acceptor = std::move(acceptor);
    impl.udpSocket = std::move(udpSocket);
    port_ = chosen;
    break;
  }
  // Posted so that the loops begin on the io thread. The socket is already listening, so clients
  // connecting before this runs wait in the backlog.
  asio::post(impl.io, [impl = impl_] {
    impl->Accept();
    impl->ReceiveDatagrams();
  });
}

// Returns before the sockets are closed; that happens when the io thread reaches the posted work.
void LegacyServer::Stop() {
  asio::post(impl_->io, [impl = impl_] {
    boost::system::error_code ec;
    impl->acceptor.close(ec);
    impl->udpSocket.close(ec);
    std::vector<std::shared_ptr<Impl::Connection>> all;
    {
      std::lock_guard lock(impl->mutex);
      // Copied because Close calls Forget, which locks the mutex and erases from this list. The
      // copy also keeps each connection alive during its Close.
      all = impl->connections;
    }
    for (auto& c : all) c->Close();
  });
}

std::string LegacyServer::AddAccount(LegacyAccount account) {
  std::lock_guard lock(impl_->mutex);
  if (account.token.empty()) account.token = RandomHex(16);
  if (account.accountId == 0) account.accountId = ++impl_->nextAccountId;
  // Taken before the account is moved away. An account already stored under this token is
  // replaced.
  const std::string token = account.token;
  impl_->accounts[token] = std::move(account);
  return token;
}

std::optional<LegacyAccount> LegacyServer::FindAccount(const std::string& token) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->accounts.find(token);
  if (it == impl_->accounts.end()) return std::nullopt;
  return it->second;
}

void LegacyServer::SetFaults(const LegacyServerFaults& faults) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults = faults;
}

// Unlike Stop, the listener stays open and the logins survive, so clients can reconnect and
// resume.
void LegacyServer::DropConnections() {
  asio::post(impl_->io, [impl = impl_] {
    std::vector<std::shared_ptr<Impl::Connection>> all;
    {
      std::lock_guard lock(impl->mutex);
      all = impl->connections;
    }
    for (auto& c : all) c->Close();
  });
}

void LegacyServer::SendToAll(const std::string& type, const std::map<std::string, std::string>& payload) {
  // The arguments are captured by copy because the caller's may be gone when this runs. Each login
  // numbers its own group.
  asio::post(impl_->io, [impl = impl_, type, payload] {
    std::vector<std::shared_ptr<Impl::Connection>> all;
    {
      std::lock_guard lock(impl->mutex);
      all = impl->connections;
    }
    for (auto& c : all)
      if (c->logical) impl->SendNumbered(*c, Frame(type, payload));
  });
}

// Acknowledgements and frames in repeated groups are not counted, so a resent group does not raise
// the figure.
int LegacyServer::ReceivedCount(const std::string& type) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->received.find(type);
  return it == impl_->received.end() ? 0 : it->second;
}

// Includes sockets that have not logged in yet.
int LegacyServer::connectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<int>(impl_->connections.size());
}

}  // namespace korvask::server
