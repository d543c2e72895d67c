/*
 * Exercises the Util helpers through their public calls: digests against known values, gzip by
 * round trip, against the system command, with damaged input, across threads and under a size cap,
 * then JSON reads and merges, byte counts, curves and the installation id. Small local helpers
 * make reproducible input and move raw bytes to and from disk. The id tests run on the engine
 * fixture and reach the plug-in through AndroidBridge, whose handlers are static, so a handler set
 * in a test stays until it is replaced or reset.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "core/util.h"
#include "core/util_json_list.h"
#include "platform/android_bridge.h"
#include "scoped_locale.h"
#include "test_support.h"

using Velmo::Core::Util;
using Bytes = std::vector<uint8_t>;
using nlohmann::json;

namespace {

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps bytes such as line ends unchanged. A file that cannot be opened gives an
  // empty vector, so a missing file shows up as a failed comparison later.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The shell exits with 0 when it finds the program; its output is discarded to keep the test log
// readable.
bool HaveGzipCommand() { return std::system("command -v gzip >/dev/null 2>&1") == 0; }

// A fixed seed gives the same bytes on each run. Such data hardly compresses, so it exercises the
// path where the packed form is about as long as the input.
Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

// A gzip stream of `size` zero bytes, made without holding them.
Bytes GzipOfZeros(size_t size) {
  // Zero initialisation matters: zlib reads the allocator pointers in this struct, and null ones
  // select its own allocator.
  z_stream zs{};
  // Window bits of 15 ask for the 32 KB window, and adding 16 makes zlib write a gzip header and
  // trailer instead of its own wrapper.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes zeros(1 << 20), out, piece(1 << 16);
  for (size_t done = 0; done < size;) {
    // The last piece may be shorter than the 1 MiB block: for 5000 zeros the loop runs once with n
    // = 5000.
    const size_t n = std::min(zeros.size(), size - done);
    done += n;
    zs.next_in = zeros.data();
    zs.avail_in = static_cast<uInt>(n);
    // A completely filled output buffer may mean that more output is pending, so deflate is called
    // again until it leaves room. By then it has also taken the whole input piece.
    do {
      zs.next_out = piece.data();
      zs.avail_out = static_cast<uInt>(piece.size());
      // Z_FINISH goes with the last piece and writes the trailer. With a size of 0 the outer loop
      // would not run and the result would hold no gzip stream.
      deflate(&zs, done == size ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), piece.data(), piece.data() + (piece.size() - zs.avail_out));
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return out;
}

struct Record {
  std::string name;
  int level = 0;
  // Called by JsonToListOfOvjects for the elements of the list. Missing members take defaults
  // here, so level -1 marks a record that had none, and no shape is refused at this point.
  static Record Parse(const json& j) { return {Util::AsStringDef(j, "name", ""), Util::AsIntDef(j, "level", -1)}; }
};

}  // namespace

// --- MD5 ---

TEST(Util, Md5DigestsMatchTheRfc1321Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"}};
  for (const auto& [text, digest] : vectors) {
    // Both overloads, text and raw bytes, must give the same uppercase hexadecimal digest.
    EXPECT_EQ(Util::CalculateMD5Hash(std::string_view(text)), digest) << text;
    EXPECT_EQ(Util::CalculateMD5Hash(std::span<const uint8_t>(ToBytes(text))), digest) << text;
  }
}

TEST(Util, HashIdsAreTheFirstDigestBytesLittleEndian) {
  // Digest of "abc": 90 01 50 98 3c d2 4f b0 ...
  EXPECT_EQ(Util::CalculateHash("abc"), static_cast<int32_t>(0x98500190u));
  // The fourth digest byte, 0x98, lands on top and sets the sign bit, so ids can be negative.
  EXPECT_LT(Util::CalculateHash("abc"), 0);
  EXPECT_EQ(Util::CalculateHashLong("abc"), static_cast<int64_t>(0xb04fd23c98500190ull));
  // The empty text has an id too: its digest starts d4 1d 8c d9, which read from the low byte up
  // is 0xd98c1dd4.
  EXPECT_EQ(Util::CalculateHash(""), static_cast<int32_t>(0xd98c1dd4u));
  // Each character outside ASCII counts as one '?', whatever its UTF-8 length.
  EXPECT_EQ(Util::CalculateMD5Hash("سلام abc"), Util::CalculateMD5Hash("???? abc"));
  // The four bytes F0 9F 9A 97 encode one character and so become one question mark, not four and
  // not two as a surrogate pair would.
  EXPECT_EQ(Util::CalculateHash("x\xF0\x9F\x9A\x97y"), Util::CalculateHash("x?y"));
  // Bytes that cannot start a UTF-8 character count as one question mark apiece, so malformed text
  // still gets a stable id.
  EXPECT_EQ(Util::CalculateHashLong("\xFF\xFEz"), Util::CalculateHashLong("??z"));
}

// --- gzip ---

TEST(Util, GzipRoundTrips) {
  Bytes repetitive;
  for (int i = 0; i < 20000; ++i) repetitive.push_back(static_cast<uint8_t>("velmo"[i % 5]));
  // The inputs cover nothing at all, a single zero byte, short text, 300000 bytes that do not
  // shrink and 20000 that shrink well.
  for (const Bytes& input : {Bytes{}, Bytes{0}, ToBytes("hello"), RandomBytes(300000, 1), repetitive}) {
    const Bytes packed = Util::Compress(input);
    // A gzip member has at least a 10-byte header and an 8-byte trailer, even around empty input.
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);
    EXPECT_EQ(Util::Decompress(packed), input);
  }
  // The five-letter pattern must shrink below 1000 bytes (20000 / 20), which shows that data is
  // really compressed and not just stored.
  EXPECT_LT(Util::Compress(repetitive).size(), repetitive.size() / 20);
}

TEST(Util, GzipSpeaksWithTheSystemGzipCommand) {
  if (!HaveGzipCommand()) GTEST_SKIP() << "no gzip command";
  testing_support::TempDir dir;
  const Bytes input = RandomBytes(100000, 2);
  const Bytes text = ToBytes(std::string(5000, 'k') + "end");

  WriteFile(dir.path() / "ours.gz", Util::Compress(input));
  // The system command reads what Compress wrote, which catches an error that Compress and
  // Decompress might share and a round trip would hide.
  ASSERT_EQ(
      std::system(
          ("gzip -dc '" + (dir.path() / "ours.gz").string() + "' > '" + (dir.path() / "ours").string() + "'").c_str()),
      0);
  EXPECT_EQ(ReadFile(dir.path() / "ours"), input);

  WriteFile(dir.path() / "a", input);
  WriteFile(dir.path() / "b", text);
  const std::string a = (dir.path() / "a").string(), b = (dir.path() / "b").string();
  const std::string both = (dir.path() / "both.gz").string();
  // The -k option keeps the source files, and the && chain makes a failure at any step reach the
  // ASSERT. The command also records file names in its headers, so Decompress has to step over
  // that optional field.
  ASSERT_EQ(std::system(("gzip -9 -k '" + a + "' && gzip -1 -k '" + b + "' && cat '" + a + ".gz' '" + b + ".gz' > '" +
                         both + "'")
                            .c_str()),
            0);
  EXPECT_EQ(Util::Decompress(ReadFile(a + ".gz")), input);
  EXPECT_EQ(Util::Decompress(ReadFile(b + ".gz")), text);
  Bytes joined = input;
  joined.insert(joined.end(), text.begin(), text.end());
  EXPECT_EQ(Util::Decompress(ReadFile(both)), joined);  // concatenated members, as gzip -d reads them
}

TEST(Util, BadGzipIsAClearError) {
  const Bytes good = Util::Compress(ToBytes(std::string(10000, 'a') + "tail"));
  auto changed = [&](size_t at) {
    Bytes b = good;
    // XOR with a nonzero value is certain to change the byte, whatever it was.
    b[at] ^= 0x55;
    return b;
  };
  Bytes trailing = good;
  trailing.push_back('x');
  trailing.push_back('y');
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"not gzip", ToBytes("hello world, this is plain text")},
      {"zlib, not gzip", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}},
      {"header only", Bytes(good.begin(), good.begin() + 10)},
      {"truncated body", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"truncated trailer", Bytes(good.begin(), good.end() - 3)},
      {"bad checksum", changed(good.size() - 6)},
      {"bad length", changed(good.size() - 2)},
      {"corrupted body", changed(12)},
      {"trailing garbage", trailing},
  };
  for (const auto& c : cases) {
    try {
      Util::Decompress(c.data);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::runtime_error& e) {
      // Searching backwards from position 0 can match just there, so this is a prefix test.
      // Another exception type would escape the catch and fail the test.
      EXPECT_EQ(std::string(e.what()).rfind("gzip:", 0), 0u) << c.name << ": " << e.what();
    }
    // A stream left half-read by the error is not what the next call reads.
    EXPECT_EQ(Util::Decompress(good).size(), 10004u) << "after " << c.name;
  }
}

// Each thread keeps its own streams between calls: results on several threads at once are
// those of one thread alone.
TEST(Util, GzipOnSeveralThreadsAtOnce) {
  std::vector<Bytes> inputs;
  // Sizes run from 20000 to 35000 bytes with different seeds, so a stream shared between two
  // threads would give visibly wrong data.
  for (int i = 0; i < 4; ++i) inputs.push_back(RandomBytes(20000 + 5000 * i, 10 + i));
  std::vector<Bytes> expected;
  for (const auto& in : inputs) expected.push_back(Util::Compress(in));
  // One counter per thread, so no two threads write the same element. Checks run on the main
  // thread after the joins have made the counts visible.
  std::vector<int> mismatches(inputs.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < inputs.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        const Bytes packed = Util::Compress(inputs[t]);
        // The packed bytes are compared as well as the round trip, so Compress must give identical
        // output for identical input, whichever thread runs it.
        if (packed != expected[t] || Util::Decompress(packed) != inputs[t]) ++mismatches[t];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(inputs.size(), 0));
}

TEST(Util, GzipBombsStopAtTheCap) {
  const Bytes bomb = GzipOfZeros(size_t{200} << 20);
  // Confirms that 200 MiB of zeros packs into less than 1 MiB, so a limit on the packed size alone
  // would let it through.
  ASSERT_LT(bomb.size(), size_t{1} << 20);
  EXPECT_THROW(Util::Decompress(bomb, 1 << 20), std::runtime_error);
  EXPECT_THROW(Util::Decompress(bomb), std::runtime_error);  // the default cap
  const Bytes small = GzipOfZeros(5000);
  // The cap is inclusive: 5000 bytes pass under a cap of 5000 and fail under 4999.
  EXPECT_EQ(Util::Decompress(small, 5000).size(), 5000u);
  EXPECT_THROW(Util::Decompress(small, 4999), std::runtime_error);
}

// --- JSON ---

TEST(Util, JsonReadsGiveTheDefaultWhenMissingOrUnreadable) {
  const json obj = json::parse(R"({"s":"txt","i":5,"neg":-3,"f":2.7,"big":1e20,"u":4000000000,"n":null,
                                   "b":true,"si":" 42 ","sf":"2.5","sb":"True","bad":"x","arr":[1],"o":{}})");
  const json notObject = json::array({1, 2});
  EXPECT_EQ(Util::AsStringDef(obj, "s", "d"), "txt");
  EXPECT_EQ(Util::AsStringDef(obj, "i", "d"), "5");
  EXPECT_EQ(Util::AsStringDef(obj, "f", "d"), "2.7");
  EXPECT_EQ(Util::AsStringDef(obj, "b", "d"), "true");
  // A null that is present reads as an empty text, whereas a missing key gives the default. The
  // integer read below treats both alike.
  EXPECT_EQ(Util::AsStringDef(obj, "n", "d"), "");
  EXPECT_EQ(Util::AsStringDef(obj, "missing", "d"), "d");
  EXPECT_EQ(Util::AsStringDef(nullptr, "s", "d"), "d");
  EXPECT_EQ(Util::AsStringDef(notObject, "s", "d"), "d");

  // The number 2.7 is cut to 2, but the text "2.5" is refused and gives the default. Text may have
  // spaces around it, and 4000000000 does not fit 32 signed bits, so it falls back instead of
  // wrapping.
  const std::pair<const char*, int32_t> ints[] = {{"i", 5},   {"neg", -3}, {"f", 2},      {"si", 42}, {"n", 9},
                                                  {"big", 9}, {"u", 9},    {"b", 9},      {"bad", 9}, {"arr", 9},
                                                  {"o", 9},   {"sf", 9},   {"missing", 9}};
  for (const auto& [name, expected] : ints) EXPECT_EQ(Util::AsIntDef(obj, name, 9), expected) << name;
  EXPECT_EQ(Util::AsIntDef(nullptr, "i", 9), 9);

  // Doubles take what the integer read refuses, such as 1e20 and the text "2.5". Exact comparison
  // works because both sides round the same decimal to the nearest double.
  const std::pair<const char*, double> doubles[] = {{"f", 2.7},   {"i", 5.0},  {"big", 1e20}, {"sf", 2.5},
                                                    {"si", 42.0}, {"n", -1.0}, {"bad", -1.0}, {"b", -1.0}};
  for (const auto& [name, expected] : doubles) EXPECT_EQ(Util::AsDoubleDef(obj, name, -1.0), expected) << name;

  EXPECT_TRUE(Util::AsBoolDef(obj, "b", false));
  // Text is accepted as a boolean, here with a capital letter.
  EXPECT_TRUE(Util::AsBoolDef(obj, "sb", false));
  EXPECT_FALSE(Util::AsBoolDef(obj, "n", false));
  EXPECT_FALSE(Util::AsBoolDef(obj, "i", false));
  EXPECT_TRUE(Util::AsBoolDef(notObject, "b", true));
}

TEST(Util, CombineJsonMergesObjectsAndJoinsArraysAsAUnion) {
  json first = json::parse(R"({"a":[1,2],"keep":1,"o":{"x":1,"arr":[{"k":1}]},"s":"old","n":null})");
  // The cases to watch: a repeated 3 is added once, null does not overwrite the existing "keep",
  // yet a null under a new key is stored. Array objects are compared by content, so {"k":1} is not
  // added twice.
  const json second = json::parse(R"({"a":[2,3,3],"keep":null,"o":{"y":2,"arr":[{"k":1},{"k":2}]},
                                      "s":"new","added":null,"n":5,"o2":{"z":[]}})");
  json& result = Util::CombineJson(first, second);
  // The merge works in place and returns its first argument, so callers may chain on it but must
  // not expect a copy.
  EXPECT_EQ(&result, &first);
  EXPECT_EQ(first, json::parse(R"({"a":[1,2,3],"keep":1,"o":{"x":1,"y":2,"arr":[{"k":1},{"k":2}]},"s":"new",
                                   "added":null,"n":5,"o2":{"z":[]}})"));
  // A value of another kind replaces; a null first becomes an object.
  json scalar = json::parse(R"({"a":[1],"b":{"c":1}})");
  Util::CombineJson(scalar, json::parse(R"({"a":"text","b":[1]})"));
  EXPECT_EQ(scalar, json::parse(R"({"a":"text","b":[1]})"));
  json empty;
  EXPECT_EQ(Util::CombineJson(empty, json::parse(R"({"x":1})")), json::parse(R"({"x":1})"));
  // A second value that is not an object leaves the first as it was.
  json untouched = json::parse(R"({"x":1})");
  EXPECT_EQ(Util::CombineJson(untouched, json::array({1})), json::parse(R"({"x":1})"));
}

TEST(Util, JsonToListOfOvjectsReadsRecordsAndRefusesOtherShapes) {
  const auto records = Util::JsonToListOfOvjects<Record>(R"([{"name":"a","level":2},{"name":"b"}])");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "a");
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[1].level, -1);
  EXPECT_TRUE(Util::JsonToListOfOvjects<Record>("[]").empty());
  // Bad syntax, a root that is not an array and elements that are not objects give the same
  // exception type. The empty object is refused too, although Record::Parse would accept it, so
  // that check lies outside Parse.
  for (const char* bad : {"", "{", R"({"name":"a"})", "[1]", R"([{"name":"a"},"b"])", "[{]", "nul"})
    EXPECT_THROW(Util::JsonToListOfOvjects<Record>(bad), std::invalid_argument) << bad;
}

// --- texts, curves and the installation id ---

TEST(Util, FormatBytesPicksTheLargestUnitReached) {
  // Units step by 1024, and negative counts stay in bytes. The count is first cut to whole units
  // one step down, then divided: 1234567 holds 1205 whole kilobytes, and 1205 / 1024 = 1.1768 is
  // shown as 1.177. INT64_MAX becomes 8191 / 1024 = 7.999 this way instead of 8.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 Bytes"},
      {-5, "-5 Bytes"},
      {-2000, "-2000 Bytes"},
      {INT64_MIN, "-9223372036854775808 Bytes"},
      {1023, "1023 Bytes"},
      {1024, "1 KB"},
      {1536, "1.5 KB"},
      {1048575, "1023.999 KB"},
      {1048576 - 512, "1023.5 KB"},
      {int64_t{1} << 20, "1 MB"},
      {(int64_t{1} << 20) + 1023, "1 MB"},  // whole kilobytes first
      {1234567, "1.177 MB"},
      {(int64_t{3} << 29), "1.5 GB"},
      {int64_t{1} << 40, "1 TB"},
      {(int64_t{5} << 48), "1.25 PB"},
      {int64_t{1} << 60, "1 EB"},
      {INT64_MAX, "7.999 EB"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(Util::FormatBytes(count), text) << count;
  // The decimal sign follows the current culture, so the same count prints with a comma here.
  // Texts made this way are for display, not for parsing back.
  ScopedCulture culture("de-DE");
  EXPECT_EQ(Util::FormatBytes(1536), "1,5 KB");
}

TEST(Util, SetCurveLinearGivesEveryKeyTheSlopesOfItsSegments) {
  // Key fields are time, value, in tangent and out tangent. The slopes are (2 - 0) / 1 = 2 and (0
  // - 2) / 2 = -1; the outer sides of the end keys have no segment and get 0, replacing the 5 set
  // here.
  engine::AnimationCurve curve({{0, 0, 5, 5}, {1, 2, 5, 5}, {3, 0, 5, 5}});
  Util::SetCurveLinear(curve);
  const auto& k = curve.keys();
  EXPECT_FLOAT_EQ(k[0].inTangent, 0.0f);
  EXPECT_FLOAT_EQ(k[0].outTangent, 2.0f);
  EXPECT_FLOAT_EQ(k[1].inTangent, 2.0f);
  EXPECT_FLOAT_EQ(k[1].outTangent, -1.0f);
  EXPECT_FLOAT_EQ(k[2].inTangent, -1.0f);
  EXPECT_FLOAT_EQ(k[2].outTangent, 0.0f);
  EXPECT_NEAR(curve.Evaluate(0.5f), 1.0f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(2.0f), 1.0f, 1e-5f);
  // A single key has no segments, so both tangents become 0.
  engine::AnimationCurve single({{1, 4, 3, 3}});
  Util::SetCurveLinear(single);
  EXPECT_FLOAT_EQ(single.keys()[0].inTangent, 0.0f);
  EXPECT_FLOAT_EQ(single.keys()[0].outTangent, 0.0f);
}

using VelmoIdTest = testing_support::EngineTest;

TEST_F(VelmoIdTest, TheInstallationIdIsMadeOnceAndKeptInTheDataFolder) {
  const std::string id = Util::GetVelmoId();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(Util::GetVelmoId(), id);
  const Bytes raw = ReadFile(data.path() / platform::AndroidBridge::kInstallationIdFile);
  // The digest covers the marker followed by the file's exact bytes, so the file must hold the raw
  // id with nothing after it, not even a line end.
  EXPECT_EQ(id, Util::CalculateMD5Hash("VELMO" + std::string(raw.begin(), raw.end())));

  testing_support::TempDir other;
  // The id belongs to the data folder: a new folder gets its own file, and returning to the old
  // one gives the old id, so no value may be cached across a path change.
  engine::Application::SetPersistentDataPath(other.str());
  EXPECT_NE(Util::GetVelmoId(), id);  // another installation
  engine::Application::SetPersistentDataPath(data.str());
  EXPECT_EQ(Util::GetVelmoId(), id);

  // Unusable file content is replaced by a fresh id and logged instead of being hashed as it
  // stands.
  WriteFile(data.path() / platform::AndroidBridge::kInstallationIdFile, ToBytes("garbage\n"));
  const std::string renewed = Util::GetVelmoId();
  EXPECT_NE(renewed, id);
  EXPECT_EQ(renewed.size(), 32u);
  EXPECT_TRUE(log->Contains("Installation id"));
}

TEST_F(VelmoIdTest, TheIdIsTheDigestOfTheMarkedPluginIdAndNoneOnFailure) {
  std::vector<std::string> calls;
  // The handlers record their calls through a reference to the local list, so they have to be gone
  // before it is; ResetHandlers below removes them.
  platform::AndroidBridge::SetHandler("SetActivity", [&](const std::vector<std::string>& args) {
    calls.push_back("SetActivity:" + (args.empty() ? std::string() : args[0]));
    return platform::BridgeResult::Ok();
  });
  platform::AndroidBridge::SetHandler("GetVelmoID", [&](const std::vector<std::string>&) {
    calls.push_back("GetVelmoID");
    return platform::BridgeResult::Ok("abc123");
  });
  EXPECT_EQ(Util::GetVelmoId(), "9543647DBFEA48A5B4696B4727F54B31");  // MD5 of "VELMOabc123"
  // The activity must be handed to the plug-in before the id is asked for, so the order of the
  // calls is checked along with their argument.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"SetActivity:" + platform::AndroidBridge::CurrentActivity(), "GetVelmoID"}));

  // The explicit return type is needed because a body that only throws would be deduced as void.
  // The exception must end inside GetVelmoId and turn into "None".
  platform::AndroidBridge::SetHandler("GetVelmoID", [](const std::vector<std::string>&) -> platform::BridgeResult {
    throw std::runtime_error("plug-in crashed");
  });
  EXPECT_EQ(Util::GetVelmoId(), "None");
  platform::AndroidBridge::SetHandler("GetVelmoID", {});
  EXPECT_EQ(Util::GetVelmoId(), "None");
  platform::AndroidBridge::ResetHandlers();
  platform::AndroidBridge::SetHandler(
      "SetActivity", [](const std::vector<std::string>&) { return platform::BridgeResult::Fail("no activity"); });
  EXPECT_EQ(Util::GetVelmoId(), "None");
  platform::AndroidBridge::ResetHandlers();
  // Resetting also forgets the activity, so a direct call fails. GetVelmoId succeeds right after
  // because it sets the activity itself.
  EXPECT_EQ(platform::AndroidBridge::CallStatic("GetVelmoID").success, false);  // before SetActivity
  EXPECT_NE(Util::GetVelmoId(), "None");
}

// A document diff: null removes the key (or, for a change set, is kept to be told later).
TEST(Util, MergeDiffRemovesOnNullOrKeepsTheRemoval) {
  const json doc = json::parse(R"({"a":{"b":1,"c":2},"d":"x","e":[1]})");
  const json diff = json::parse(R"({"a":{"b":null,"n":{"m":3}},"d":null,"e":[2],"f":null,"g":{"h":true}})");
  json applied = doc;
  // With false, null removes "b" and "d", and the null for the unknown "f" leaves nothing behind.
  // Arrays still join: [1] and [2] give [1,2].
  EXPECT_EQ(Util::MergeDiff(applied, diff, false),
            json::parse(R"({"a":{"c":2,"n":{"m":3}},"e":[1,2],"g":{"h":true}})"));
  json changes = doc;
  // With true, the nulls stay as values, even for "f", which the document did not have.
  EXPECT_EQ(Util::MergeDiff(changes, diff, true),
            json::parse(R"({"a":{"b":null,"c":2,"n":{"m":3}},"d":null,"e":[1,2],"f":null,"g":{"h":true}})"));
  // A later value replaces a kept removal, and an object replaces a leaf.
  EXPECT_EQ(Util::MergeDiff(changes, json::parse(R"({"d":"y","e":{"z":1}})"), true)["e"], json::parse(R"({"z":1})"));
  EXPECT_EQ(changes["d"], "y");
  json untouched = doc;
  EXPECT_EQ(Util::MergeDiff(untouched, json::array({1}), false), doc);
}
