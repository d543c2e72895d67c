// Headless audio, meshes, particles and automatic curve tangents.
#include <cstring>
#include <vector>

#include "engine/audio.h"
#include "engine/curve_tangents.h"
#include "engine/mesh.h"
#include "engine/particles.h"
#include "test_support.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Builds a WAV file image in memory: a 44-byte header, then the samples. The payload is written as
// 16-bit words whatever the header says, so the sample values checked by the tests assume bits is
// 16.
std::vector<unsigned char> Wav(int frames, int channels, int rate, int bits) {
  std::vector<unsigned char> b;
  // Multi-byte fields go out low byte first, as RIFF requires: a rate of 8000 (0x1F40) becomes 40
  // 1F 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * bits / 8);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after this field: 36 remaining header bytes plus the data. 800
  // mono 16-bit frames give 1600 data bytes, so 1636 here in a 1644-byte file.
  u32(36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(static_cast<uint16_t>(bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(dataBytes);
  // Read as signed 16-bit and divided by 32768, 0x4000 is 0.5 and 0x8000 is -1.0, so a reader that
  // mixes up sign or byte order shows at once.
  for (uint32_t i = 0; i < dataBytes / 2; ++i) u16(static_cast<uint16_t>(i % 2 ? 0x8000 : 0x4000));
  return b;
}

using MediaTest = EngineTest;

TEST_F(MediaTest, WavClipsAreReadAndBadFilesRefused) {
  const auto bytes = Wav(800, 1, 8000, 16);
  auto clip = AudioClip::FromWav("tone", bytes);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 800);
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
  ASSERT_EQ(clip->data.size(), 800u);
  EXPECT_FLOAT_EQ(clip->data[0], 0.5f);
  EXPECT_FLOAT_EQ(clip->data[1], -1.0f);

  std::string why;
  auto truncated = bytes;
  // 60 bytes keep the whole header and 16 bytes of samples, while the data chunk still claims
  // 1600.
  truncated.resize(60);
  EXPECT_FALSE(AudioClip::FromWav("t", truncated, &why));
  EXPECT_EQ(why, "truncated chunk");
  auto notPcm = bytes;
  // Byte 20 is the low byte of the format tag, after 12 bytes of RIFF header and 8 of chunk
  // header; PCM is 1.
  notPcm[20] = 3;
  EXPECT_FALSE(AudioClip::FromWav("t", notPcm, &why));
  EXPECT_EQ(why, "not PCM");
  EXPECT_FALSE(AudioClip::FromWav("t", std::vector<unsigned char>(4, 0), &why));
  EXPECT_FALSE(AudioClip::Load("no/such/clip"));
  EXPECT_TRUE(log->Contains("Audio clip 'no/such/clip' not found"));
}

TEST_F(MediaTest, SourcesMoveTheirPlayHeadByPitchBothWays) {
  auto* src = Object::Create("src")->AddComponent<AudioSource>();
  src->clip = std::make_shared<AudioClip>("c", 10000, 1, 10000);  // 1 s
  src->pitch = 2.0f;
  src->Play();
  Loop::Frame(0.1f);
  EXPECT_NEAR(src->time(), 0.2f, 1e-5f);
  src->pitch = -1.0f;
  Loop::Frame(0.1f);
  EXPECT_NEAR(src->time(), 0.1f, 1e-5f);
  Loop::Frame(0.2f);  // runs off the start: stops there
  // 0.1 - 0.2 would be -0.1; the play head is clamped to exactly 0, hence the exact comparison
  // below.
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->time(), 0.0f);
  src->loop = true;
  src->set_time(0.05f);
  src->Play();
  Loop::Frame(0.1f);
  // Play keeps the position set before it: 0.05 - 0.1 = -0.05, which wraps by the 1 s length to
  // 0.95.
  EXPECT_NEAR(src->time(), 0.95f, 1e-5f);  // a loop wraps backwards
  EXPECT_TRUE(src->isPlaying());

  auto shot = std::make_shared<AudioClip>("crash", 5000, 1, 10000);  // 0.5 s
  src->PlayOneShot(shot, 0.7f);
  Loop::Frame(0.1f);
  ASSERT_EQ(src->soundingOneShots().size(), 1u);
  // The shot is still sounding, 0.1 s into its 0.5 s. Stop silences it, but the log of started
  // shots keeps its entry.
  src->Stop();
  EXPECT_TRUE(src->soundingOneShots().empty());
  ASSERT_EQ(src->oneShotLog().size(), 1u);
  EXPECT_EQ(src->oneShotLog()[0].clip, "crash");
  EXPECT_FLOAT_EQ(src->oneShotLog()[0].volumeScale, 0.7f);
  src->set_enabled(false);
  src->PlayOneShot(shot, 1.0f);  // a disabled source plays nothing
  EXPECT_EQ(src->oneShotLog().size(), 1u);
}

TEST_F(MediaTest, MixerParametersMustBeExposed) {
  // The names passed here are the exposed parameters; both setting and getting fail for any other
  // name.
  AudioMixer mixer("main", {"EngineVolume"});
  EXPECT_TRUE(mixer.SetFloat("EngineVolume", -3.0f));
  EXPECT_FALSE(mixer.SetFloat("Other", 1.0f));
  float v = 0;
  ASSERT_TRUE(mixer.GetFloat("EngineVolume", v));
  EXPECT_EQ(v, -3.0f);
  EXPECT_FALSE(mixer.GetFloat("Other", v));
}

TEST_F(MediaTest, MeshesRefuseBadIndicesAndHoldersCopyTheSharedMesh) {
  auto shared = std::make_shared<Mesh>();
  shared->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  EXPECT_TRUE(shared->SetTriangles({0, 1, 2}));
  // Three vertices allow indices 0 to 2. The refused call must not empty the triangle list that
  // was accepted before.
  EXPECT_FALSE(shared->SetTriangles({0, 1, 3}));
  EXPECT_EQ(shared->GetTriangles().size(), 3u);
  auto* f = Object::Create("m")->AddComponent<MeshFilter>();
  f->sharedMesh = shared;
  // mesh() gives the filter its own copy, and later calls return that same copy, so the UVs are
  // found there but not on the shared mesh.
  f->mesh().SetUVs(1, {{0, 0}, {1, 0}, {0, 1}});
  EXPECT_TRUE(shared->GetUVs(1).empty());
  EXPECT_EQ(f->mesh().GetUVs(1).size(), 3u);
}

TEST_F(MediaTest, ParticleSystemsEmitByRateOnlyWhileEmitting) {
  auto* ps = Object::Create("p")->AddComponent<ParticleSystem>();
  ps->emission.rateOverTime = 50.0f;
  Loop::RunFrames(10, 0.1f);
  // 50 per second over 10 frames of 0.1 s. No explicit start is needed after adding the component.
  EXPECT_EQ(ps->emittedCount(), 50);
  ps->emission.enabled = false;
  // Disabling emission stops only the rate; a direct Emit still counts, giving 50 + 3.
  ps->Emit(3);
  Loop::RunFrames(10, 0.1f);
  EXPECT_EQ(ps->emittedCount(), 53);
  ps->Stop();
  // Enabling emission again does not restart a stopped system, so the count stays at 53.
  ps->emission.enabled = true;
  Loop::RunFrames(10, 0.1f);
  EXPECT_EQ(ps->emittedCount(), 53);
}

TEST(CurveTangents, AutomaticKeysFollowTheirNeighbours) {
  // Keys on a straight line reproduce it exactly; out-of-order keys are sorted first.
  AnimationCurve line = MakeCurve({{10, 30}, {0, 10}, {5, 20}}, {true, true, true});
  for (float t : {0.0f, 2.5f, 7.0f, 10.0f}) EXPECT_NEAR(line.Evaluate(t), 10 + 2 * t, 1e-4f) << t;
  // A flagged key between a rise and a fall is flat; unflagged keys keep their tangents.
  AnimationCurve peak = MakeCurve({{0, 0, 0, 5}, {1, 1}, {2, 0}}, {false, true, false});
  // The slopes on either side, 1 and -1, cancel out.
  EXPECT_FLOAT_EQ(peak.keys()[1].outTangent, 0.0f);
  EXPECT_FLOAT_EQ(peak.keys()[0].outTangent, 5.0f);
  // An end key has one neighbour and takes the slope of that segment, (0 - 1) / (2 - 1) = -1. A
  // lone key has none and gets 0.
  EXPECT_FLOAT_EQ(AutoTangent(peak.keys(), 2), -1.0f);
  EXPECT_FLOAT_EQ(AutoTangent({{1, 1}}, 0), 0.0f);
}

}  // namespace
