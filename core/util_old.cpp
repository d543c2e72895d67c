/*
 * Keeps the frame and physics-step lengths in per-run state and offers the helpers gathered around
 * them. One surviving component writes the lengths from its update callbacks, and the springs read
 * the physics step from there, so they stand still until that component has run a physics step. A
 * spring's memory lives in a buffer owned by the caller, who must pass the same one on every step.
 * The time texts share one number formatter, and the plate helper borrows the engine's global
 * random generator and hands it back.
 */
#include "core/util_old.h"

#include <cmath>

#include "core/culture.h"
#include "core/persian_calendar.h"
#include "core/server_time.h"
#include "engine/loop.h"
#include "engine/mesh.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/text_mesh.h"
#include "engine/time.h"

namespace Velmo::Core {
namespace {

// A plate's letter is drawn as an index into this list, so adding, removing or reordering letters
// changes the plates that existing seeds give.
constexpr std::string_view kPelakLetters = "آبپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";

// The number in the device's culture, at least `minDigits` digits (the format "00" for 2).
std::string Number(int64_t value, int minDigits = 1) {
  std::string digits = Culture::Device().FormatInteger(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  // The sign goes on after the padding, so -5 with two digits becomes -05.
  return value < 0 ? "-" + digits : digits;
}

// Length in UTF-16 units, as the text's users count characters.
int Utf16Length(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Continuation bytes (10xxxxxx) add nothing. A lead byte from 0xF0 starts a four-byte
    // sequence, which is a surrogate pair in UTF-16 and counts 2; other lead bytes count 1.
    if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

// Empty parts are kept: "a  b" split at blanks gives "a", "" and "b", and an empty text gives one
// empty part. The parts are views, so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// The letters of a UTF-8 text, one code point each.
std::vector<std::string_view> Letters(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

// --- the component ---

void Util_old::Awake() {
  // A second instance destroys its own game object and leaves the first in place. OnDestroy makes
  // the same comparison, so the duplicate's end does not clear the kept reference.
  if (p() && p().get() != this) {
    engine::Object::Destroy(&gameObject());
    return;
  }
  engine::Object::DontDestroyOnLoad(&gameObject());
  p() = this;
}

void Util_old::Update() {
  if (p().get() == this) deltaTime() = engine::Time::deltaTime();
}

void Util_old::FixedUpdate() {
  if (p().get() == this) fixedDeltaTime() = engine::Time::deltaTime();
}

void Util_old::OnDestroy() {
  if (p().get() == this) p() = nullptr;
}

// --- springs ---

float Util_old::Spring(float from, float to, float& buffer, float damp, float spring) {
  // With dt 0.02, damp 5, spring 50, from 0, to 10 and an empty buffer, the blend is 0.1, the
  // buffer becomes 1 and the result is 0 + 1 * 0.02 * 50 = 1.
  const float dt = fixedDeltaTime();
  buffer = engine::Mathf::Lerp(buffer, to - from, dt * damp);
  return from + buffer * dt * spring;
}

engine::Vector3 Util_old::SpringPosition(const engine::Vector3& from, const engine::Vector3& to,
                                         engine::Vector3& buffer, float damp, float spring) {
  const float dt = fixedDeltaTime();
  // The blend is written out by hand below, so its factor is clamped here. At 1 the buffer equals
  // the whole remaining distance; a larger factor would overshoot it.
  const float k = engine::Mathf::Clamp01(dt * damp);
  buffer += ((to - from) - buffer) * k;
  return from + buffer * dt * spring;
}

engine::Vector3 Util_old::SpringRotation(const engine::Vector3& from, const engine::Vector3& to,
                                         engine::Vector3& buffer, float damp, float spring) {
  const float dt = fixedDeltaTime();
  // Each axis is blended as an angle: going from 5 to 355 degrees gives a difference of 350, which
  // an empty buffer approaches as -10, so the turn passes through 0 instead of going nearly full
  // circle.
  buffer = LerpVertor3Angle(buffer, to - from, dt * damp);
  return from + buffer * dt * spring;
}

engine::Quaternion Util_old::SpringRotation(const engine::Quaternion& from, const engine::Quaternion& to,
                                            engine::Vector3& buffer, float damp, float spring) {
  return engine::Quat::Euler(
      SpringRotation(engine::Quat::EulerAngles(from), engine::Quat::EulerAngles(to), buffer, damp, spring));
}

engine::Vector3 Util_old::LerpVertor3Angle(const engine::Vector3& from, const engine::Vector3& to, float t) {
  using engine::Mathf::LerpAngle;
  return {LerpAngle(from.x, to.x, t), LerpAngle(from.y, to.y, t), LerpAngle(from.z, to.z, t)};
}

// --- geometry ---

float Util_old::DirToAngle(const engine::Vector2& direction) {
  // The result runs counter-clockwise from the positive y axis: (-1, 0) gives pi/2, (0, -1) gives
  // pi, (1, 0) gives 3pi/2 and (0, 1) gives 2pi. A zero vector divides 0 by 0 and yields NaN.
  float a = std::atan(direction.y / direction.x);
  if (direction.x >= 0.0f) a += engine::Mathf::PI;
  return a + engine::Mathf::PI / 2.0f;
}

std::optional<engine::Vector2> Util_old::LineIntersectionPoint(const engine::Vector2& start1,
                                                               const engine::Vector2& end1,
                                                               const engine::Vector2& start2,
                                                               const engine::Vector2& end2) {
  // Each line is put in the form a*x + b*y = c and the pair is solved by determinants. For
  // (0,0)-(2,2) and (0,2)-(2,0), c1 is 0, c2 is -4 and d is -8, which gives the point (1, 1).
  const float a1 = end1.y - start1.y, b1 = start1.x - end1.x, c1 = a1 * start1.x + b1 * start1.y;
  const float a2 = end2.y - start2.y, b2 = start2.x - end2.x, c2 = a2 * start2.x + b2 * start2.y;
  const float d = a1 * b2 - a2 * b1;
  // A pair whose two points coincide has a and b both 0, so it ends here as well. The test is
  // exact: nearly parallel lines still return a point, possibly very far away.
  if (d == 0.0f) return std::nullopt;
  return engine::Vector2((b2 * c1 - b1 * c2) / d, (a1 * c2 - a2 * c1) / d);
}

engine::Quaternion Util_old::MakeQuaternionFrom4Point(const engine::Vector3& a, const engine::Vector3& b,
                                                      const engine::Vector3& c, const engine::Vector3& d,
                                                      const engine::Vector3& right) {
  // Both normals are brought to unit length before they are averaged, so a large triangle does not
  // outweigh a small one.
  const engine::Vector3 n1 = engine::Vec3::Normalized(engine::Vec3::Cross(c - d, a - c));
  const engine::Vector3 n2 = engine::Vec3::Normalized(engine::Vec3::Cross(a - b, b - d));
  return engine::Quat::LookRotation((n1 + n2) / 2.0f, right);
}

ScreenRect Util_old::GetScreenRect(const std::array<engine::Vector3, 4>& worldCorners, const engine::Camera* camera) {
  // Starting from the opposite infinities lets the first corner set both limits, and the corners
  // may come in any order.
  engine::Vector2 lo(INFINITY), hi(-INFINITY);
  for (const auto& corner : worldCorners) {
    const engine::Vector3 s = camera ? camera->WorldToScreenPoint(corner) : corner;
    lo = glm::min(lo, engine::Vector2(s.x, s.y));
    hi = glm::max(hi, engine::Vector2(s.x, s.y));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

engine::Bounds Util_old::CalcBound(const engine::Object& root, bool renderers, bool colliders) {
  // The root's position stays inside the result even when the geometry lies elsewhere: with the
  // root at x = 0 and one mesh from 4 to 6, the box runs from 0 to 6.
  engine::Bounds box(root.transform().position(), engine::Vector3(0.0f));
  auto grow = [&box](const engine::Bounds& b) {
    box.Encapsulate(b.min());
    box.Encapsulate(b.max());
  };
  if (renderers)
    for (const auto* r : root.GetComponentsInChildren<engine::MeshRenderer>()) grow(r->bounds());
  if (colliders)
    for (const auto* c : root.GetComponentsInChildren<engine::Collider>()) grow(c->bounds());
  return box;
}

void Util_old::StatusLog(std::string_view text) {
  engine::Object* status = engine::Object::FindWithTag("Status");
  if (!status) return;
  if (auto* mesh = status->GetComponent<engine::TextMesh>()) mesh->text = std::string(text);
}

// --- numbers and texts ---

int32_t Util_old::ReoundCost(int32_t cost, int32_t accuracy) {
  // An accuracy of 100 turns 1234 into 1200 and -1234 into -1200. Single precision holds whole
  // numbers exactly only up to 16777216, so a cost of 16777217 with accuracy 1 comes back as
  // 16777216.
  if (accuracy == 0) return 0;
  const float quotient = std::trunc(static_cast<float>(cost) / static_cast<float>(accuracy));
  // The quotient is limited before the cast because converting a float outside the target's range
  // is undefined. The product is then formed in 64 bits and cut to its low 32.
  const int64_t whole = quotient >= 2147483647.0f    ? INT32_MAX
                        : quotient <= -2147483648.0f ? INT32_MIN
                                                     : static_cast<int64_t>(quotient);
  return static_cast<int32_t>(static_cast<uint32_t>(whole * accuracy));
}

std::string Util_old::FixMultiLineString(int width, std::string_view text) {
  std::string out;
  for (const std::string_view line : Split(text, '\n')) {
    int length = 0;
    for (const std::string_view word : Split(line, ' ')) {
      length += Utf16Length(word) + 1;
      if (length > width) {
        out += '\n';
        length = 0;
      }
      out += word;
      out += ' ';
    }
    out += '\n';
  }
  return out;
}

// --- Persian time texts ---

std::string Util_old::RemainTimeToText(const CTime& t) {
  std::string out;
  if (t.d > 0) out += Number(t.d) + ":";
  if (t.h > 0) out += Number(t.h) + ":";
  return out + Number(t.m, 2) + "':" + Number(t.s, 2) + "\"";
}

std::string Util_old::RemainTimeToTextShort(const CTime& t) {
  // Days are widened before the multiplication, so a large count cannot overflow 32 bits. Below
  // one hour the minutes and seconds form is used instead.
  if (t.d > 0 || t.h > 0) return Number(static_cast<int64_t>(t.d) * 24 + t.h) + ":" + Number(t.m, 2) + "'";
  return RemainTimeToText(t);
}

std::string Util_old::GetRemainTime(TimeSpan span) {
  // The totals choose the format and the components fill it: 90 seconds is 1.5 total minutes, so
  // it takes the minutes form and shows 01':30".
  if (span.TotalDays() >= 1.0)
    return Number(span.Days()) + "d " + Number(span.Hours(), 2) + ":" + Number(span.Minutes(), 2) + "'";
  if (span.TotalHours() >= 1.0) return Number(span.Hours(), 2) + ":" + Number(span.Minutes(), 2) + "'";
  if (span.TotalMinutes() >= 1.0) return Number(span.Minutes(), 2) + "':" + Number(span.Seconds(), 2) + "\"";
  return Number(span.Seconds(), 2) + "\"";
}

std::string Util_old::TimeToText(const CTime& t) {
  // Each word carries its own trailing blank, which the joining "و " relies on, so a text that is
  // not empty also ends in a blank.
  const std::pair<int32_t, const char*> parts[] = {{t.d, "روز "}, {t.h, "ساعت "}, {t.m, "دقیقه "}, {t.s, "ثانیه "}};
  std::string out;
  for (const auto& [count, word] : parts) {
    // Units that are zero or negative are left out, so a time with no positive unit gives an empty
    // text.
    if (count <= 0) continue;
    if (!out.empty()) out += "و ";
    out += Number(count) + word;
  }
  return out;
}

std::string Util_old::DateTimeToString(DateTime date) {
  // Whole day numbers are compared rather than elapsed hours, so a message from 23:59 counts as
  // yesterday two minutes later.
  const int64_t serverDay = ServerTime::Now().Ticks() / TimeSpan::TicksPerDay;
  const int64_t day = date.Ticks() / TimeSpan::TicksPerDay;
  const std::string clock = Number(date.Hour()) + ":" + Number(date.Minute());
  if (day == serverDay) return clock;
  if (day == serverDay - 1) return "دیروز" + clock + " - ";
  const PersianDate p = PersianCalendar::FromDateTime(date);
  return Number(p.year) + "/" + Number(p.month) + "/" + Number(p.day) + " - " + clock;
}

// --- random plates ---

void Util_old::SetRandomPelak(ICarRecord& car, int32_t seed) {
  static const std::vector<std::string_view> letters = Letters(kPelakLetters);
  // Both values must be read before InitState below, which replaces them.
  const int32_t previousSeed = engine::Random::seed();
  const auto previousState = engine::Random::state();
  engine::Random::InitState(seed);
  // The order of these four draws is part of the result: swapping or adding one changes the plate
  // that a given seed produces.
  const int32_t first = engine::Random::Range(100, 999);
  const int32_t letter = engine::Random::Range(0, static_cast<int32_t>(letters.size()));
  const int32_t second = engine::Random::Range(10, 99);
  const int32_t cityNo = engine::Random::Range(10, 99);
  // Put back both the seed and the position in its sequence, so callers' draws go on unchanged.
  engine::Random::InitState(previousSeed);
  engine::Random::set_state(previousState);
  car.SetString("pelak",
                std::to_string(first) + std::string(letters[static_cast<size_t>(letter)]) + std::to_string(second));
  car.SetInteger("pelak.cityNo", cityNo);
}

}  // namespace Velmo::Core
