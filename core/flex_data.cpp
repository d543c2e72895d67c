/*
 * Implements a tree of named nodes whose leaves hold text plus a kind, with conversion to and from
 * JSON. Fill builds a tree from a JSON value and TreeBuilder straight from text; ToJson and
 * AppendText write it back. The setters go through Write, which stores the text, repeats it at the
 * same path in an attached diff tree and then raises events from the node up to the root. Combine
 * checks the whole object first and then merges member by member through that same path. Children
 * keep their order in a vector, with a hash index added once there are many.
 */
#include "core/flex_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/culture.h"
#include "core/force_fix_util.h"
#include "engine/json_reader.h"

namespace Velmo::Data {

// Only Combine sets these, and only for its own run; per thread so that a tree used on another
// thread (the local backend's) never switches off diff recording on the main thread.
namespace {
// While set, Write and Set leave the diff tree alone.
thread_local bool ignoreDiff = false;
// Read by Merge alone, where it holds back the event raised on the holder after a member; the
// events of Write do not depend on it.
thread_local bool ignoreChangeEvent = false;

// With fewer children than this, FindChild compares names one after another; IndexChild builds the
// hash index when the count is reached.
constexpr size_t kIndexThreshold = 16;
constexpr const char* kRootName = "ROOT";

using Kind = FlexData::Kind;
using ordered_json = nlohmann::ordered_json;

using Velmo::Core::Culture;
using Velmo::Core::DateTime;
using Velmo::Core::DateTimeKind;
using Velmo::Core::ForceFixUtil;
using Velmo::Core::TimeSpan;

// The dates the JSON reader takes out of strings: "yyyy-MM-ddTHH:mm[:ss[.fraction]]" and an
// optional zone, "Z" (a UTC date) or "+hh[:mm]"/"-hh[:mm]" (turned into the device's local time).
std::optional<DateTime> IsoDate(std::string_view s) {
  // Turns most strings away before any parsing. The lower bound is the length of
  // "yyyy-MM-ddTHH:mm:ss", so a text without seconds gets through only with a zone of three
  // characters or more, as in "2024-01-01T10:00+02".
  if (s.size() < 19 || s.size() > 40 || s[0] < '0' || s[0] > '9' || s[10] != 'T') return std::nullopt;
  size_t at = 0;
  const auto take = [&](char c) {
    if (at < s.size() && s[at] == c) return ++at, true;
    return false;
  };
  // Reads exactly `count` digits. On failure `at` stays partway, which is harmless because the
  // callers then give up on the whole text.
  const auto digits = [&](int count, int& out) {
    out = 0;
    for (int i = 0; i < count; ++i, ++at) {
      if (at >= s.size() || s[at] < '0' || s[at] > '9') return false;
      out = out * 10 + (s[at] - '0');
    }
    return true;
  };
  int year, month, day, hour, minute, second = 0;
  if (!digits(4, year) || !take('-') || !digits(2, month) || !take('-') || !digits(2, day) || !take('T') ||
      !digits(2, hour) || !take(':') || !digits(2, minute)) {
    return std::nullopt;
  }
  int64_t fraction = 0;
  if (take(':')) {
    if (!digits(2, second)) return std::nullopt;
    if (take('.')) {
      int count = 0;
      for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++count) {
        // Seven digits make whole ticks: ".5" becomes 5000000 through the padding below, and
        // digits after the seventh are cut, not rounded.
        if (count < 7) fraction = fraction * 10 + (s[at] - '0');
      }
      if (count == 0) return std::nullopt;
      for (int i = count; i < 7; ++i) fraction *= 10;
    }
  }
  std::optional<int64_t> offsetTicks;
  bool utc = false;
  if (take('Z')) {
    utc = true;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    const bool negative = s[at++] == '-';
    int oh = 0, om = 0;
    if (!digits(2, oh)) return std::nullopt;
    // After the hours, a colon demands two minute digits; without a colon either the text ends or
    // two digits follow. So "+02", "+0230" and "+02:30" pass and "+02:" does not.
    if (take(':') ? !digits(2, om) : (at < s.size() && !digits(2, om))) return std::nullopt;
    if (oh > 14 || om > 59) return std::nullopt;
    offsetTicks = (negative ? -1 : 1) * (oh * TimeSpan::TicksPerHour + om * TimeSpan::TicksPerMinute);
  }
  if (at != s.size()) return std::nullopt;
  const auto date = DateTime::TryMake(year, month, day, hour, minute, second);
  if (!date) return std::nullopt;
  const int64_t ticks = date->Ticks() + fraction;
  if (utc) return DateTime(ticks, DateTimeKind::Utc);
  // Without a zone the clock reading is kept as it stands, with no conversion.
  if (!offsetTicks) return DateTime(ticks);
  // The offset is taken off to reach UTC: 12:00+02:00 is 10:00 UTC. Near either end of the
  // calendar this can leave the range of DateTime, which is checked before a DateTime is made from
  // it.
  const int64_t universal = ticks - *offsetTicks;
  if (universal < DateTime::MinTicks || universal > DateTime::MaxTicks) return std::nullopt;
  return DateTime(universal, DateTimeKind::Utc).ToLocalTime();
}

// How a string read from JSON is kept: a date as the date's text, anything else unchanged.
enum class Dates { Kept, EnUS, Invariant };

std::string StringText(const std::string& value, Dates dates) {
  // Kept skips the date test altogether, so a text that looks like a date survives unchanged.
  if (dates != Dates::Kept) {
    if (const auto date = IsoDate(value)) {
      return dates == Dates::EnUS ? ForceFixUtil::DateTimeToString(*date) : Culture::Invariant().FormatGeneral(*date);
    }
  }
  return value;
}

bool IsNumberWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// NUL characters are cut from the end along with the white space, but not from the front.
std::string_view TrimWhite(std::string_view s) {
  while (!s.empty() && IsNumberWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsNumberWhite(s.back()) || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// An integer text as "en-US" reads it: white space around, one optional sign, decimal digits.
template <class Int>
std::optional<Int> ParseInteger(std::string_view text) {
  text = TrimWhite(text);
  const bool plus = !text.empty() && text.front() == '+';
  // from_chars does not take a '+', so it is removed here; the next line then refuses "++5" and
  // "+-5".
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
  Int value{};
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // A value too large for Int also gives none, which lets callers try uint64_t after int64_t has
  // failed.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseBool(std::string_view text) {
  // The exact texts are tried first, which spares the usual case the trimming and case folding.
  if (text == "True") return true;  // the texts the setters write
  if (text == "False") return false;
  text = TrimWhite(text);
  const auto equalsIgnoreCase = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  if (equalsIgnoreCase(text, "true")) return true;
  if (equalsIgnoreCase(text, "false")) return false;
  return std::nullopt;
}

const char* BoolText(bool value) { return value ? "True" : "False"; }

// Appends text to a string through a cursor, growing the string in large steps; the string has
// its exact size again when the sink goes.
class TextSink {
 public:
  // `used_` counts the characters that belong to the text. While the sink lives the string may be
  // longer, with filler behind them, so it must not be read until the destructor has cut it.
  explicit TextSink(std::string& out) : out_(out), used_(out.size()) {}
  ~TextSink() { out_.resize(used_); }
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;

  // `p` must not point into the string being written: Room may move that string's buffer before
  // the copy.
  __attribute__((always_inline)) void append(const char* p, size_t n) { std::memcpy(Room(n), p, n); }
  __attribute__((always_inline)) void push_back(char c) { *Room(1) = c; }
  TextSink& operator+=(const std::string& text) {
    append(text.data(), text.size());
    return *this;
  }

 private:
  // The returned pointer holds until the next call, since growing may reallocate. The room already
  // counts as used, so the caller has to fill all of it.
  __attribute__((always_inline)) char* Room(size_t n) {
    if (out_.size() - used_ < n) Grow(n);
    char* at = out_.data() + used_;
    used_ += n;
    return at;
  }
  // Doubling keeps the number of reallocations low for long texts, and the extra 256 spares a
  // short one its first few: 10 characters into an empty string make room for 266.
  __attribute__((noinline)) void Grow(size_t n) { out_.resize(std::max(out_.size() * 2, used_ + n + 256)); }
  std::string& out_;
  size_t used_;
};

// A JSON string: plain ASCII as it stands, anything else through the JSON writer (escapes,
// invalid UTF-8 replaced).
inline void AppendQuoted(TextSink& out, std::string_view text) {
  // The first character that needs care hands the whole text to the writer. Nothing has been
  // appended by then, so no half-written string is left behind.
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') {
      out += ordered_json(std::string(text)).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
      return;
    }
  }
  out.push_back('"');
  out.append(text.data(), text.size());
  out.push_back('"');
}

inline void AppendSpaces(TextSink& out, size_t n) {
  static constexpr char kSpaces[] = "                                                                ";
  constexpr size_t kRun = sizeof kSpaces - 1;
  // Stops while up to a full run remains; the append after the loop writes that rest, which may be
  // zero spaces.
  for (; n > kRun; n -= kRun) out.append(kSpaces, kRun);
  out.append(kSpaces, n);
}

// The JSON writer's indented form (two spaces) of `value` nested `indent` spaces deep, written
// directly; false for a value holding binary data, which only the writer itself formats.
template <class Json>
bool AppendIndented(TextSink& out, const Json& value, size_t indent) {
  using Type = nlohmann::detail::value_t;
  switch (value.type()) {
    case Type::object: {
      const auto& members = value.template get_ref<const typename Json::object_t&>();
      if (members.empty()) {
        out.append("{}", 2);
        return true;
      }
      out.append("{\n", 2);
      bool first = true;
      for (const auto& [key, member] : members) {
        if (!first) out.append(",\n", 2);
        first = false;
        AppendSpaces(out, indent + 2);
        AppendQuoted(out, key);
        out.append(": ", 2);
        // On false the output stays cut off in the middle; IndentedText throws it away and formats
        // the whole value again.
        if (!AppendIndented(out, member, indent + 2)) return false;
      }
      out.push_back('\n');
      AppendSpaces(out, indent);
      out.push_back('}');
      return true;
    }
    case Type::array: {
      const auto& items = value.template get_ref<const typename Json::array_t&>();
      if (items.empty()) {
        out.append("[]", 2);
        return true;
      }
      out.append("[\n", 2);
      bool first = true;
      for (const auto& item : items) {
        if (!first) out.append(",\n", 2);
        first = false;
        AppendSpaces(out, indent + 2);
        if (!AppendIndented(out, item, indent + 2)) return false;
      }
      out.push_back('\n');
      AppendSpaces(out, indent);
      out.push_back(']');
      return true;
    }
    case Type::string: AppendQuoted(out, value.template get_ref<const std::string&>()); return true;
    case Type::boolean:
      if (value.template get<bool>()) {
        out.append("true", 4);
      } else {
        out.append("false", 5);
      }
      return true;
    case Type::null: out.append("null", 4); return true;
    case Type::number_integer:
    case Type::number_unsigned: {
      // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run out
      // of room.
      char digits[24];
      const auto r = value.is_number_unsigned()
                         ? std::to_chars(digits, digits + sizeof digits, value.template get<uint64_t>())
                         : std::to_chars(digits, digits + sizeof digits, value.template get<int64_t>());
      out.append(digits, static_cast<size_t>(r.ptr - digits));
      return true;
    }
    case Type::number_float: out += value.dump(); return true;
    default: return false;
  }
}

template <class Json>
std::string IndentedText(const Json& value) {
  std::string out;
  bool written;
  {
    // The inner block matters: the sink's destructor trims `out` to its real length, and this has
    // to happen before `out` is returned.
    TextSink sink(out);
    written = AppendIndented(sink, value, 0);
  }
  if (written) return out;
  return value.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace);
}

template <class Json>
void AppendMember(Json& obj, const std::string& key, Json value) {
  if constexpr (std::is_same_v<Json, ordered_json>) {
    // Keys of one node are unique: no need for ordered_map's linear duplicate search.
    obj.template get_ref<typename Json::object_t&>().emplace_back(key, std::move(value));
  } else {
    obj.emplace(key, std::move(value));
  }
}

// The text and kind a JSON value takes as a leaf of a tree built from JSON.
template <class Json>
std::pair<Kind, std::optional<std::string>> LeafFromJson(const Json& v, Dates dates) {
  using Type = nlohmann::detail::value_t;
  // Floats, nulls and arrays all become String leaves, so a tree written back to JSON shows them
  // as quoted text. A null becomes an empty text here, not an unset one, unlike in Merge.
  switch (v.type()) {
    case Type::number_integer: return {Kind::Integer, std::to_string(v.template get<int64_t>())};
    case Type::number_unsigned: return {Kind::Integer, std::to_string(v.template get<uint64_t>())};
    case Type::boolean: return {Kind::Boolean, BoolText(v.template get<bool>())};
    case Type::string: return {Kind::String, StringText(v.template get_ref<const std::string&>(), dates)};
    case Type::number_float: return {Kind::String, ForceFixUtil::DoubleToString(v.template get<double>())};
    case Type::null: return {Kind::String, std::string()};
    default:  // arrays (and binary values) as their indented JSON text
      return {Kind::String, IndentedText(v)};
  }
}

}  // namespace

// Internals shared by the free helpers of this file.
struct FlexDataAccess {
  // Nodes have to be owned by a shared_ptr: shared_from_this throws without one, and SetParent's
  // weak_from_this would give an empty pointer.
  static FlexData::Ptr Make(std::string name, bool counts = false) {
    return std::make_shared<FlexData>(FlexData::PrivateTag{}, std::move(name), counts);
  }

  // JSON-to-tree mapping: `node` becomes an object node holding the members of `obj`.
  template <class Json>
  static void Fill(FlexData& node, const Json& obj, Dates dates, int depth = 0) {
    // The top object is depth 0, so kMaxDepth further levels below it are accepted. The limit also
    // bounds this recursion.
    if (depth > FlexData::kMaxDepth) throw FlexDataError("FlexData: JSON nested deeper than the limit");
    node.type_ = Kind::Object;
    // A value that is no object leaves an object node without children rather than an error.
    if (!obj.is_object()) return;
    node.children_.reserve(obj.size());
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      auto child = Make(it.key());
      child->SetParent(&node);
      const Json& value = it.value();
      if (value.is_object()) {
        Fill(*child, value, dates, depth + 1);
      } else {
        auto [kind, text] = LeafFromJson(value, dates);
        // Set directly and not through Write: while a tree is being built there is no event to
        // raise and no diff to record.
        child->data_.SetValue(text);
        child->type_ = kind;
      }
      node.children_.push_back(std::move(child));  // keys of a JSON object are unique
      // Has to follow push_back, because IndexChild reads the child's name from `children_`, and
      // enters the whole list when the threshold is reached.
      node.IndexChild(node.children_.size() - 1);
    }
  }

  // A fresh child `key` of `parent`, in the place of any earlier one of that key.
  static FlexData& FreshChild(FlexData& parent, std::string key) {
    auto child = Make(std::move(key));
    child->SetParent(&parent);
    FlexData& ref = *child;
    parent.ReplaceOrAppend(std::move(child));
    return ref;
  }

  static void SetLeaf(FlexData& parent, std::string key, Kind kind, std::optional<std::string> text) {
    FlexData& leaf = FreshChild(parent, std::move(key));
    // Stored past Write, so neither listeners nor a diff hear of it.
    leaf.data_.SetValue(text);
    leaf.type_ = kind;
  }

  // The JSON value of one leaf: integer and boolean leaves as such, any other kind as its text.
  template <class Json>
  static Json Leaf(const FlexData& child) {
    const auto text = child.data_.Value();
    switch (child.type_) {
      case Kind::Integer: {
        if (text) {
          // Signed first, then unsigned, which covers the values from 2^63 up to 2^64 - 1.
          if (const auto v = ParseInteger<int64_t>(*text)) return Json(*v);
          if (const auto u = ParseInteger<uint64_t>(*text)) return Json(*u);
        }
        // The exception leaves ToJObject and ToString to their callers; Combine with another tree
        // catches it and returns it as a failed result.
        throw FlexDataError("FlexData: integer leaf \"" + child.name_ + "\" holds " +
                            (text ? "\"" + *text + "\"" : std::string("no value")) + ", not an integer");
      }
      case Kind::Boolean: {
        const auto b = text ? ParseBool(*text) : std::nullopt;
        if (!b) {
          throw FlexDataError("FlexData: boolean leaf \"" + child.name_ + "\" holds " +
                              (text ? "\"" + *text + "\"" : std::string("no value")) + ", not a boolean");
        }
        return Json(*b);
      }
      // An unset text becomes null, while an empty text stays an empty string.
      default: return text ? Json(*text) : Json(nullptr);
    }
  }

  // The indented text of ToJson's object, written straight from the tree: the same characters
  // as the JSON writer's indented form of that object, and the same error for a bad leaf.
  static void AppendText(TextSink& out, const FlexData& node, int indent, std::string& scratch) {
    // `scratch` is one buffer shared by the whole recursion, so that its room is reused. This
    // works because a child's text is decoded and written out before the next child is visited,
    // and object children recurse before anything is decoded for them.
    if (node.children_.empty()) {
      out.append("{}", 2);
      return;
    }
    out.append("{\n", 2);
    const size_t inner = static_cast<size_t>(indent) + 2;
    bool first = true;
    for (const auto& child : node.children_) {
      if (!first) out.append(",\n", 2);
      first = false;
      AppendSpaces(out, inner);
      AppendQuoted(out, child->name_);
      out.append(": ", 2);
      if (child->type_ == Kind::Object) {
        AppendText(out, *child, static_cast<int>(inner), scratch);
        continue;
      }
      const auto& stored = child->data_.EncodeValue;
      if (stored) Core::SVariant::DecodeInto(*stored, scratch);
      switch (child->type_) {
        case Kind::Integer: {
          char digits[24];
          // A null `ptr` marks that neither integer form could be read, an unset text included.
          std::to_chars_result r{};
          if (stored) {
            if (const auto v = ParseInteger<int64_t>(scratch)) {
              // Written from the number and not from the stored text, so " +05" comes out as 5, as
              // it does through ToJson.
              r = std::to_chars(digits, digits + sizeof digits, *v);
            } else if (const auto u = ParseInteger<uint64_t>(scratch)) {
              r = std::to_chars(digits, digits + sizeof digits, *u);
            }
          }
          if (r.ptr == nullptr) {
            (void)Leaf<ordered_json>(*child);  // throws the leaf's error
            throw FlexDataError("FlexData: integer leaf \"" + child->name_ + "\" is not an integer");
          }
          out.append(digits, static_cast<size_t>(r.ptr - digits));
          break;
        }
        case Kind::Boolean: {
          const auto b = stored ? ParseBool(scratch) : std::nullopt;
          if (!b) {
            (void)Leaf<ordered_json>(*child);  // throws the leaf's error
            throw FlexDataError("FlexData: boolean leaf \"" + child->name_ + "\" is not a boolean");
          }
          if (*b) {
            out.append("true", 4);
          } else {
            out.append("false", 5);
          }
          break;
        }
        default:
          if (stored) {
            AppendQuoted(out, scratch);
          } else {
            out.append("null", 4);
          }
          break;
      }
    }
    out.push_back('\n');
    AppendSpaces(out, static_cast<size_t>(indent));
    out.push_back('}');
  }

  // The member order depends on Json: ordered_json keeps the order of the children, while
  // nlohmann::json sorts by key. An integer or boolean leaf that cannot be read throws.
  template <class Json>
  static Json ToJson(const FlexData& node) {
    Json out = Json::object();
    for (const auto& child : node.children_)
      AppendMember(out, child->name_, child->type_ == Kind::Object ? ToJson<Json>(*child) : Leaf<Json>(*child));
    return out;
  }

  // Finds what would stop a merge, before anything is written.
  template <class Json>
  static std::optional<std::string> CheckMergeable(const Json& obj, int depth) {
    if (depth > FlexData::kMaxDepth) return "object nested deeper than the limit";
    for (const auto& [key, v] : obj.template get_ref<const typename Json::object_t&>()) {
      if (v.is_object()) {
        if (auto error = CheckMergeable(v, depth + 1)) return error;
      } else if (v.is_array()) {
        // Building a tree stores an array as its text, but a merge refuses it, wherever in the
        // object it stands.
        return "member \"" + key + "\" is an array, which a tree cannot hold";
      } else if (v.is_binary() || v.is_discarded()) {
        return "member \"" + key + "\" has no JSON value";
      }
    }
    return std::nullopt;
  }

  template <class Json>
  static void Merge(FlexData& holder, const Json& obj, const std::string& mergeName, Dates dates) {
    using Type = nlohmann::detail::value_t;
    // Listeners run during the loop and may drop the holder from its tree; this reference keeps it
    // alive until the last member is done.
    const FlexData::Ptr keep = holder.shared_from_this();
    for (const auto& [key, v] : obj.template get_ref<const typename Json::object_t&>()) {
      // Makes the child when it is missing. The reference is not used again after the child's own
      // write, since a listener may have removed the child by then.
      FlexData& child = holder[key];
      switch (v.type()) {
        case Type::object: Merge(child, v, mergeName, dates); break;
        case Type::number_integer: child.WriteTyped(Kind::Integer, std::to_string(v.template get<int64_t>())); break;
        case Type::number_unsigned: child.WriteTyped(Kind::Integer, std::to_string(v.template get<uint64_t>())); break;
        case Type::boolean: child.WriteTyped(Kind::Boolean, BoolText(v.template get<bool>())); break;
        case Type::number_float:
          child.WriteTyped(Kind::String, Culture::Invariant().FormatDouble(v.template get<double>()));
          break;
        case Type::string:
          child.WriteTyped(Kind::String, StringText(v.template get_ref<const std::string&>(), dates));
          break;
        default:  // null
          // A null unsets the text; in an attached diff this marks the node as removed.
          child.WriteTyped(Kind::String, std::nullopt);
          break;
      }
      // The member's text is built only when the holder counts changes or has listeners. This
      // event stays on the holder and does not climb to its parents; it carries the name of the
      // node Combine was called on, not the member's key.
      if (!ignoreChangeEvent && (holder.countsChanges_ || holder.OnChange.HasSubscribers())) {
        holder.RaiseHere(mergeName, IndentedText(v));
      }
    }
  }

  template <class Json>
  static CombineResult Combine(FlexData& node, const Json& obj, bool addToDiff, bool hasChangeEvent, Dates dates) {
    if (!addToDiff) ignoreDiff = true;
    if (!hasChangeEvent) ignoreChangeEvent = true;
    // Clears both flags on the way out, also when a listener throws. Left set, they would stop
    // diff recording for later writes on this thread.
    struct FlagsOff {
      ~FlagsOff() { ignoreDiff = ignoreChangeEvent = false; }
    } flagsOff;
    if (!obj.is_object()) return {false, "FlexData.Combine: the value is not a JSON object"};
    // Done before the first write, so a refused object leaves the tree as it was instead of half
    // merged.
    if (auto error = CheckMergeable(obj, 0)) return {false, "FlexData.Combine: " + *error};
    Merge(node, obj, node.name_, dates);
    return {};
  }

  // The node of `diff` at the path of `node` (ancestors below the root, then the node's name).
  static FlexData& DiffCounterpart(FlexData& diff, const FlexData& node) {
    // Ancestors below the root, bottom-up. Nothing runs meanwhile that could drop a node, and a
    // parent that can be locked is owned elsewhere, so plain pointers stay valid.
    constexpr size_t kInline = 32;
    // Paths of up to 32 ancestors need no allocation; deeper ones go on in the vector, at index i
    // - 32.
    const FlexData* inlineChain[kInline];
    std::vector<const FlexData*> deepChain;
    size_t depth = 0;
    for (const FlexData* p = node.LiveParent(); p != nullptr;) {
      const FlexData* up = p->LiveParent();
      if (up == nullptr) break;  // the root's name is not part of the path
      if (depth < kInline) {
        inlineChain[depth] = p;
      } else {
        deepChain.push_back(p);
      }
      ++depth;
      p = up;
    }
    FlexData* at = &diff;
    // The chain was gathered bottom-up, so it is walked from its end. For root/a/b/c it holds b,
    // a: the walk goes through a, then b, and the last step takes c. operator[] makes the nodes
    // the diff does not have yet.
    for (size_t i = depth; i-- > 0;) at = &(*at)[(i < kInline ? inlineChain[i] : deepChain[i - kInline])->name_];
    return (*at)[node.name_];
  }

  // Copies the subtree below `from` into `to` silently (the caller's own write is heard).
  static void CopySubtree(FlexData& to, const FlexData& from) {
    for (const auto& child : from.children_) {
      FlexData& target = to[child->name_];
      // An object node without a text of its own leaves the target's text alone. The encoded value
      // is assigned as it is, without Write, so no event is raised.
      if (child->type_ != Kind::Object || child->data_.EncodeValue) target.data_ = child->data_;
      target.type_ = child->type_;
      CopySubtree(target, *child);
    }
  }
};

// ---------------------------------------------------------------------------------------------
// Streaming parse of JSON text straight into a tree, members in text order. Arrays are gathered
// into JSON values and stored as their indented text.
namespace {

// Handler for the JSON reader's events. `nodes_` is the stack of open tree nodes; while an array
// is open, `capture_` is not empty and everything read goes into JSON values instead, until the
// outermost array closes and becomes one leaf. Returning false makes sax_parse stop and report
// failure, after which Parse drops the half-built tree.
class TreeBuilder {
 public:
  explicit TreeBuilder(FlexData::Ptr root) : root_(std::move(root)) {}

  // Scalars outside a gathered array become leaves at once, as LeafFromJson would make them.
  bool null() { return capture_.empty() ? Put(Kind::String, std::string()) : Leaf(ordered_json(nullptr)); }
  bool boolean(bool v) { return capture_.empty() ? Put(Kind::Boolean, BoolText(v)) : Leaf(ordered_json(v)); }
  bool number_integer(int64_t v) { return capture_.empty() ? Put(Kind::Integer, std::to_string(v)) : Leaf(ordered_json(v)); }
  bool number_unsigned(uint64_t v) {
    return capture_.empty() ? Put(Kind::Integer, std::to_string(v)) : Leaf(ordered_json(v));
  }
  bool number_float(double v, const std::string&) {
    return capture_.empty() ? Put(Kind::String, ForceFixUtil::DoubleToString(v)) : Leaf(ordered_json(v));
  }
  // Texts are copied, not moved: the reader keeps its token buffer's room for the next token.
  bool string(std::string& v) {
    // Inside an array the string is kept as it is; the conversion of dates applies to members of
    // objects in the tree.
    if (!capture_.empty()) return Leaf(ordered_json(v));
    return Put(Kind::String, StringText(v, Dates::EnUS));
  }
  bool binary(nlohmann::json::binary_t&) { return false; }

  bool start_object(size_t) {
    // The root counts as 1 here and as 0 in Fill, hence the extra one for the same limit. Arrays
    // count as levels too.
    if (++depth_ > FlexData::kMaxDepth + 1) return false;
    if (!capture_.empty()) return Open(ordered_json::object());
    if (nodes_.empty()) {
      // The first top-level object becomes the root; with no node open any more, another one is
      // refused.
      if (started_) return false;
      started_ = true;
      nodes_.push_back(root_.get());
      return true;
    }
    // A repeated key: the later value replaces the earlier one in its place.
    nodes_.push_back(&FlexDataAccess::FreshChild(*nodes_.back(), key_));
    return true;
  }
  bool key(std::string& k) {
    if (!capture_.empty()) {
      // The key waits here for its value. `key_` has to stay untouched during a capture, as it
      // still names the leaf the outermost array will become.
      captureKeys_.back() = k;
    } else {
      key_ = k;
    }
    return true;
  }
  bool end_object() {
    --depth_;
    if (!capture_.empty()) return Close();
    nodes_.pop_back();
    return true;
  }
  bool start_array(size_t) {
    if (++depth_ > FlexData::kMaxDepth + 1) return false;
    // With neither a node nor a capture open, this array is the whole text.
    if (nodes_.empty() && capture_.empty()) return false;  // the text must be an object
    return Open(ordered_json::array());
  }
  bool end_array() {
    --depth_;
    return Close();
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool Open(ordered_json container) {
    capture_.push_back(std::move(container));
    // Arrays get a key slot too, which stays empty, so that both stacks have the same height and
    // Close can pop them together.
    captureKeys_.emplace_back();
    return true;
  }
  bool Close() {
    // Taken off the stack before it is handed on: Leaf puts a value into the innermost open
    // container, which must now be the enclosing one, or into the tree when none is left.
    ordered_json done = std::move(capture_.back());
    capture_.pop_back();
    captureKeys_.pop_back();
    return Leaf(std::move(done));
  }
  bool Leaf(ordered_json value) {
    if (!capture_.empty()) {
      auto& into = capture_.back();
      if (into.is_array()) {
        into.push_back(std::move(value));
      } else {
        // A repeated key inside a captured object overwrites the earlier value.
        into[captureKeys_.back()] = std::move(value);
      }
      return true;
    }
    if (nodes_.empty()) return false;  // a top-level value that is no object
    FlexData& parent = *nodes_.back();
    auto [kind, text] = LeafFromJson(value, Dates::EnUS);
    FlexDataAccess::SetLeaf(parent, key_, kind, std::move(text));
    return true;
  }

  bool Put(Kind kind, std::string text) {
    if (nodes_.empty()) return false;  // a top-level value that is no object
    // The key may be moved out because key() sets it anew before the next member's value.
    FlexDataAccess::SetLeaf(*nodes_.back(), std::move(key_), kind, std::move(text));
    return true;
  }

  FlexData::Ptr root_;
  // Plain pointers stay valid: `root_` owns the tree, and a repeated key replaces a child of the
  // innermost open node, which is closed by then and no longer on this stack.
  std::vector<FlexData*> nodes_;
  std::vector<ordered_json> capture_;
  std::vector<std::string> captureKeys_;
  std::string key_;
  int depth_ = 0;
  bool started_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

FlexData::EntityLookupFn FlexData::EntityLookup;

FlexData::FlexData(PrivateTag, std::string name, bool countsChanges)
    : name_(std::move(name)), countsChanges_(countsChanges) {}

// Of the New forms, this one alone makes a root that counts its changes.
FlexData::Ptr FlexData::New() { return FlexDataAccess::Make(kRootName, true); }

FlexData::Ptr FlexData::New(std::string name) { return FlexDataAccess::Make(std::move(name)); }

FlexData::Ptr FlexData::New(std::string name, const nlohmann::json& obj) {
  auto node = FlexDataAccess::Make(std::move(name));
  FlexDataAccess::Fill(*node, obj, Dates::EnUS);
  return node;
}

FlexData::Ptr FlexData::New(std::string name, const nlohmann::ordered_json& obj) {
  auto node = FlexDataAccess::Make(std::move(name));
  FlexDataAccess::Fill(*node, obj, Dates::EnUS);
  return node;
}

// Does not report errors: an empty, oversized or malformed text, or one that is no object, gives a
// new empty root.
FlexData::Ptr FlexData::Parse(std::string_view text) {
  // Depth is bounded as the tree is built; size before anything is.
  if (!text.empty() && text.size() <= engine::JsonLimits::kMaxBytes) {
    auto root = FlexDataAccess::Make(kRootName);
    TreeBuilder builder(root);
    // The last argument asks for strict parsing, so text left over after the object is a failure
    // as well.
    if (nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true)) return root;
  }
  return New();
}

// The diff is attached once the tree is filled, so the loaded content is not recorded as a change.
// SetDiff hands it to the existing nodes, and AddChild passes it on to later ones.
FlexData::Ptr FlexData::Pars(const nlohmann::json& obj, Ptr diff) {
  auto root = New(kRootName, obj);
  root->SetDiff(std::move(diff));
  return root;
}

FlexData::Ptr FlexData::Pars(const nlohmann::ordered_json& obj, Ptr diff) {
  auto root = New(kRootName, obj);
  root->SetDiff(std::move(diff));
  return root;
}

// The value becomes the text of the root itself, not of a child.
FlexData::Ptr FlexData::FromString(std::optional<std::string> value) {
  auto tree = New();
  tree->asString(std::move(value));
  return tree;
}

FlexData::Ptr FlexData::FromInt(int32_t value) {
  auto tree = New();
  tree->asInt(value);
  return tree;
}

FlexData::Ptr FlexData::FromFloat(float value) {
  auto tree = New();
  tree->asFloat(value);
  return tree;
}

FlexData::Ptr FlexData::FromBool(bool value) {
  auto tree = New();
  tree->asBool(value);
  return tree;
}

FlexData::Ptr FlexData::FromDatetime(DateTime value) {
  auto tree = New();
  tree->asDatetime(value);
  return tree;
}

// The weak pointer and the plain pointer have to change together. A child does not own its parent,
// which avoids a cycle of shared pointers.
void FlexData::SetParent(FlexData* parent) {
  if (parent == nullptr) {
    parent_.reset();
  } else {
    parent_ = parent->weak_from_this();
  }
  parentNode_ = parent;
}

// The children get their copies first, because the last line moves the pointer away.
void FlexData::SetDiff(Ptr diff) {
  for (const auto& child : children_) child->SetDiff(diff);
  diff_ = std::move(diff);
}

// --- children ---

namespace {

// Key equality without a library call: keys are short.
inline bool SameKey(const std::string& a, std::string_view b) {
  size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  for (; n >= 8; p += 8, q += 8, n -= 8) {
    uint64_t x, y;
    // memcpy reads eight bytes at any alignment, which a cast pointer would not allow.
    std::memcpy(&x, p, 8);
    std::memcpy(&y, q, 8);
    if (x != y) return false;
  }
  for (; n != 0; ++p, ++q, --n)
    if (*p != *q) return false;
  return true;
}

}  // namespace

// Keys are short: eight bytes a step, mixed by multiplication.
uint32_t FlexData::KeyHash(std::string_view key) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  // Starting from the length tells keys apart that differ only in zero bytes at the end, since the
  // last partial word is filled up with zeros.
  uint64_t h = key.size() * kMul;
  const char* p = key.data();
  size_t n = key.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (n != 0) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  h *= kMul;
  // The last multiplication carries the mixing towards the high bits, so those are returned. The
  // result depends on the machine's byte order and suits an index in memory, not stored data.
  return static_cast<uint32_t>(h >> 32);
}

// Needs `index_` to exist. A slot holds the hash in its high 32 bits and the position plus one in
// its low 32, so that 0 can mean empty: position 0 is stored as 1.
std::optional<size_t> FlexData::IndexFind(std::string_view key) const {
  const uint32_t hash = KeyHash(key);
  const auto& slots = index_->slots;
  // The slot count starts at 64 and doubles, so it is a power of two and the mask can stand in for
  // a modulo.
  const size_t mask = slots.size() - 1;
  // Linear probing. The search ends because at most half of the slots are in use, so it meets an
  // empty one.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots[i];
    if (slot == 0) return std::nullopt;
    if (static_cast<uint32_t>(slot >> 32) == hash) {
      const size_t position = static_cast<uint32_t>(slot) - 1;
      // Equal hashes do not prove equal keys, so the name is compared before the position is
      // returned.
      if (SameKey(children_[position]->name_, key)) return position;
    }
  }
}

void FlexData::IndexGrow() {
  auto& index = *index_;
  // The new table is made first and swapped in; `old` then holds the entries to move over.
  std::vector<uint64_t> old(std::max<size_t>(64, index.slots.size() * 2), 0);
  old.swap(index.slots);
  const size_t mask = index.slots.size() - 1;
  for (const uint64_t slot : old) {
    if (slot == 0) continue;
    // The full hash is kept in the slot, so the entries move without reading the names again.
    size_t i = (slot >> 32) & mask;
    while (index.slots[i] != 0) i = (i + 1) & mask;
    index.slots[i] = slot;
  }
}

// Does not look for an entry with the same key; the caller must know that the key is new.
void FlexData::IndexInsert(std::string_view key, size_t position) {
  auto& index = *index_;
  // Keeps the table at most half full: with 32 of 64 slots used, the next entry gives 66 > 64 and
  // the table grows to 128.
  if ((index.used + 1) * 2 > index.slots.size()) IndexGrow();
  const uint32_t hash = KeyHash(key);
  const size_t mask = index.slots.size() - 1;
  size_t i = hash & mask;
  while (index.slots[i] != 0) i = (i + 1) & mask;
  index.slots[i] = (uint64_t{hash} << 32) | (static_cast<uint64_t>(position) + 1);
  ++index.used;
}

// Returns the position of an existing key. On none, the entry for `position` is already written,
// so the caller has to append the child at just that position, or the index points at the wrong
// one.
std::optional<size_t> FlexData::IndexFindOrInsert(std::string_view key, size_t position) {
  auto& index = *index_;
  if ((index.used + 1) * 2 > index.slots.size()) IndexGrow();
  const uint32_t hash = KeyHash(key);
  const size_t mask = index.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = index.slots[i];
    if (slot == 0) {
      index.slots[i] = (uint64_t{hash} << 32) | (static_cast<uint64_t>(position) + 1);
      ++index.used;
      return std::nullopt;
    }
    if (static_cast<uint32_t>(slot >> 32) == hash) {
      const size_t at = static_cast<uint32_t>(slot) - 1;
      if (SameKey(children_[at]->name_, key)) return at;
    }
  }
}

FlexData* FlexData::FindChild(std::string_view key) const {
  if (index_) {
    const auto position = IndexFind(key);
    return position ? children_[*position].get() : nullptr;
  }
  for (const auto& child : children_) {
    if (SameKey(child->name_, key)) return child.get();
  }
  return nullptr;
}

// Call right after a child has been appended. Entries are not removed singly: where the children
// are cleared the index is dropped with them, and a replacement keeps its position.
void FlexData::IndexChild(size_t position) {
  if (!index_) {
    if (children_.size() < kIndexThreshold) return;
    index_ = std::make_unique<ChildIndex>();
    // This pass already includes the child just added, hence the return without a second insert.
    for (size_t i = 0; i < children_.size(); ++i) IndexInsert(children_[i]->name_, i);
    return;
  }
  IndexInsert(children_[position]->name_, position);
}

FlexData::Ptr FlexData::AddChild(std::string name) {
  auto child = FlexDataAccess::Make(std::move(name));
  child->SetParent(this);
  // The new node records into the same diff as its parent; making it raises no event by itself.
  child->diff_ = diff_;
  children_.push_back(child);
  IndexChild(children_.size() - 1);
  return child;
}

void FlexData::ReplaceOrAppend(Ptr child) {
  if (index_) {
    // The key views the child's own name, which stays where it is when the child is moved in.
    const auto position = IndexFindOrInsert(child->name_, children_.size());
    if (!position) {
      children_.push_back(std::move(child));
      return;
    }
    // Same key, same position: the index entry stands.
    Ptr old = std::move(children_[*position]);
    children_[*position] = std::move(child);
    // The old node may still be held elsewhere. Cut from its parent, its later writes no longer
    // climb into this tree.
    old->SetParent(nullptr);
    return;
  }
  // Without an index the names are compared in turn; `at` keeps the child count when no name
  // matches, which means append.
  size_t at = children_.size();
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->name_ == child->name_) {
      at = i;
      break;
    }
  }
  if (at == children_.size()) {
    children_.push_back(std::move(child));
    IndexChild(at);
    return;
  }
  Ptr old = std::move(children_[at]);
  children_[at] = std::move(child);
  old->SetParent(nullptr);
}

// Even a read through this makes the node when the key is missing, without an event or a diff
// entry. FindChild looks without creating.
FlexData& FlexData::operator[](std::string_view key) {
  if (FlexData* found = FindChild(key)) return *found;
  return *AddChild(std::string(key));
}

FlexData::Ptr FlexData::Item(std::string_view key) { return (*this)[key].shared_from_this(); }

// When `value` holds an integer or boolean leaf that cannot be read, copying it throws before this
// node has changed.
void FlexData::Set(std::string_view key, const FlexData& value) {
  // Everything is read off `value` first: it may be the very child being replaced.
  const auto copy = value.ToOrderedJObject();
  const Kind kind = value.type_;
  const auto text = value.data_.Value();
  auto node = FlexDataAccess::Make(std::string(key));
  FlexDataAccess::Fill(*node, copy, Dates::Kept);
  const Ptr self = shared_from_this();
  node->SetParent(this);
  ReplaceOrAppend(node);
  // Attached after the copy is in place and before its write, so that the whole new subtree
  // records into the diff from here on.
  node->SetDiff(diff_);
  // Fill has made the node an object; the kind of the source is put back before Write, which
  // copies it to the diff.
  node->type_ = kind;
  node->Write(text);
  // After the node's own write: for an object value that write removed the old node in the diff,
  // and the copy fills it again, so the key is replaced rather than merged.
  if (diff_ && !ignoreDiff && !node->children_.empty()) {
    FlexDataAccess::CopySubtree(FlexDataAccess::DiffCounterpart(*diff_, *node), *node);
  }
}

std::vector<std::string> FlexData::GetProperties() const {
  std::vector<std::string> keys;
  keys.reserve(children_.size());
  for (const auto& child : children_) keys.push_back(child->name_);
  return keys;
}

// The node is written as unset while its children are still there, so listeners can still see
// them; the diff then marks it as removed. The kind is set first because Write passes it on to the
// diff. The index has to go with the children, as its positions would point past the end.
void FlexData::Clear() {
  const Ptr self = shared_from_this();
  type_ = Kind::Object;
  Write(std::nullopt);
  children_.clear();
  index_.reset();
}

// --- the write path ---

std::optional<std::string> FlexData::Data() const { return data_.Value(); }

void FlexData::Data(std::optional<std::string> text) { Write(std::move(text)); }

void FlexData::WriteTyped(Kind kind, std::optional<std::string> text) {
  // Set before the write, since the diff copies the kind and listeners may read it.
  type_ = kind;
  Write(std::move(text));
}

void FlexData::Write(std::optional<std::string> text) {
  // A listener may drop the last outside reference to this node; `self` keeps it alive to the end
  // of the write.
  const Ptr self = shared_from_this();
  data_.SetValue(text);
  // Recorded before the events are raised, so a listener already finds the change in the diff.
  if (!ignoreDiff && diff_) MirrorIntoDiff(text);
  RaiseUpward(text);
}

void FlexData::MirrorIntoDiff(const std::optional<std::string>& text) {
  // The diff and its node are held by their own references, because the write to the target raises
  // events in the diff tree, whose listeners may drop either of them.
  const Ptr diff = diff_;
  const Ptr target = FlexDataAccess::DiffCounterpart(*diff, *this).shared_from_this();
  target->Write(text);
  // The target's own write does not carry a kind, so it is copied afterwards.
  target->type_ = type_;
  // Unset text removes the node: what was written below it before is gone with it.
  target->removed_ = !text.has_value();
  if (!text) {
    target->children_.clear();
    target->index_.reset();
  }
}

void FlexData::RaiseUpward(const std::optional<std::string>& text) {
  // The written node is held by Write. A node with listeners is held while they run (they may
  // drop it); its parent is looked up after them.
  for (FlexData* node = this; node != nullptr;) {
    // Nodes that neither count changes nor have listeners are passed over without taking a shared
    // pointer.
    if (!node->countsChanges_ && !node->OnChange.HasSubscribers()) {
      node = node->LiveParent();
      continue;
    }
    const Ptr keep = node->shared_from_this();
    // The name and text are those of the written node at each level, so a listener on the root
    // learns which leaf changed.
    node->RaiseHere(name_, text);
    node = keep->LiveParent();
  }
}

void FlexData::RaiseHere(const std::string& name, const std::optional<std::string>& value) {
  // Counted before the listeners run, so they see the new number.
  if (countsChanges_) ++changeId_;
  OnChange.Raise(name, value, *this);
}

// --- typed values ---

std::string FlexData::asString() const { return data_.Value().value_or(std::string()); }

// The default stands in for an unset text only; an empty text is returned as empty.
std::string FlexData::asStringDef(std::string_view def) const {
  auto text = data_.Value();
  return text ? std::move(*text) : std::string(def);
}

void FlexData::asString(std::optional<std::string> value) { WriteTyped(Kind::String, std::move(value)); }

// The default covers an unset text as well as one that is no 32-bit integer, such as "3000000000"
// or "1.5".
int32_t FlexData::asIntDef(int32_t def) const {
  const auto text = data_.Value();
  return text ? ParseInteger<int32_t>(*text).value_or(def) : def;
}

void FlexData::asInt(int32_t value) { WriteTyped(Kind::Integer, std::to_string(value)); }

float FlexData::asFloatDef(float def) const {
  const auto text = data_.Value();
  return text ? ForceFixUtil::TryFloatParse(*text).value_or(def) : def;
}

// Kept as String, so ToJObject writes the number as quoted text.
void FlexData::asFloat(float value) { WriteTyped(Kind::String, ForceFixUtil::FloatToString(value)); }

bool FlexData::asBoolDef(bool def) const {
  const auto text = data_.Value();
  return text ? ParseBool(*text).value_or(def) : def;
}

void FlexData::asBool(bool value) { WriteTyped(Kind::Boolean, BoolText(value)); }

DateTime FlexData::asDatetimeDef(DateTime def) const {
  const auto text = data_.Value();
  return text ? Culture::EnUS().TryParseDateTime(*text).value_or(def) : def;
}

void FlexData::asDatetime(DateTime value) { WriteTyped(Kind::String, ForceFixUtil::DateTimeToString(value)); }

// Reads this node's own text, not its children. An unset text, or one that does not parse to an
// object, gives an empty object.
nlohmann::json FlexData::asJobject() const {
  if (const auto text = data_.Value()) {
    auto parsed = engine::ReadJson(*text);
    if (parsed.is_object()) return parsed;
  }
  return nlohmann::json::object();
}

// The object is stored as one text in this node and no children are made from it, so ToJObject
// shows it as a string.
void FlexData::asJobject(const nlohmann::json& obj) { WriteTyped(Kind::String, IndentedText(obj)); }

void FlexData::asJobject(const nlohmann::ordered_json& obj) { WriteTyped(Kind::String, IndentedText(obj)); }

std::shared_ptr<Entity> FlexData::asEntity() const {
  const auto data = data_.Value();
  if (!data || !EntityLookup) return nullptr;
  const std::string_view text = *data;
  const auto comma = text.find(',');
  // The text is "group,name": the first comma splits it, and anything from a second comma on is
  // ignored, so "a,b,c" looks up "a" and "b". Without a comma there is no entity.
  if (comma == std::string_view::npos) return nullptr;
  const auto rest = text.substr(comma + 1);
  const auto name = rest.substr(0, rest.find(','));
  return EntityLookup(std::string(text.substr(0, comma)), std::string(name));
}

// Neither part may contain a comma, since the getter splits there.
void FlexData::asEntity(std::string_view group, std::string_view name) {
  std::string text;
  text.reserve(group.size() + name.size() + 1);
  text.append(group).append(",").append(name);
  WriteTyped(Kind::String, std::move(text));
}

// --- JSON ---

nlohmann::json FlexData::ToJObject() const { return FlexDataAccess::ToJson<nlohmann::json>(*this); }

// Meant for a diff tree. A removed node without later writes becomes null; one written below again
// becomes an object of the new members. After a is removed and a/b set to 1, this gives
// {"a":{"b":1}}, and the removal itself shows in DiffRemovals.
nlohmann::json FlexData::DiffToJObject() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& child : children_) {
    if (child->removed_ && child->children_.empty())
      out[child->name_] = nullptr;
    else if (child->removed_ || child->type_ == Kind::Object)
      out[child->name_] = child->DiffToJObject();
    else
      out[child->name_] = FlexDataAccess::Leaf<nlohmann::json>(*child);
  }
  return out;
}

// Collects the nodes that were removed and then filled again, each as null; in the example of
// DiffToJObject that is {"a":null}. It does not look below such a node, and objects with nothing
// to report are left out.
nlohmann::json FlexData::DiffRemovals() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& child : children_) {
    if (child->removed_ && !child->children_.empty()) {
      out[child->name_] = nullptr;
    } else if (child->type_ == Kind::Object) {
      auto below = child->DiffRemovals();
      if (!below.empty()) out[child->name_] = std::move(below);
    }
  }
  return out;
}

nlohmann::ordered_json FlexData::ToOrderedJObject() const { return FlexDataAccess::ToJson<ordered_json>(*this); }

// Gives the same characters as an indented dump of ToOrderedJObject without building that object
// first.
std::string FlexData::ToString() const {
  std::string out;
  std::string scratch;
  {
    TextSink sink(out);
    FlexDataAccess::AppendText(sink, *this, 0, scratch);
  }
  return out;
}

// --- merging ---

CombineResult FlexData::Combine(const nlohmann::json& obj, bool AddToDiff, bool HasChangeEvent) {
  // Date-like strings are stored in the invariant culture's form here, while New and Parse use the
  // en-US form.
  return FlexDataAccess::Combine(*this, obj, AddToDiff, HasChangeEvent, Dates::Invariant);
}

CombineResult FlexData::Combine(const nlohmann::ordered_json& obj, bool AddToDiff, bool HasChangeEvent) {
  return FlexDataAccess::Combine(*this, obj, AddToDiff, HasChangeEvent, Dates::Invariant);
}

CombineResult FlexData::Combine(const FlexData& other, bool AddToDiff, bool HasChangeEvent) {
  // The whole of `other` is copied before the merge starts, so it may be this very tree or a part
  // of it. A leaf that cannot be read ends in a failed result with this tree untouched.
  ordered_json obj;
  try {
    obj = other.ToOrderedJObject();
  } catch (const FlexDataError& e) {
    ignoreDiff = ignoreChangeEvent = false;
    return {false, std::string("FlexData.Combine: ") + e.what()};
  }
  // An object made in memory holds texts only: date-like texts stay as they are.
  return FlexDataAccess::Combine(*this, obj, AddToDiff, HasChangeEvent, Dates::Kept);
}

}  // namespace Velmo::Data
