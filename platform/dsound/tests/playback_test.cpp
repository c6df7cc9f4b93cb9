// What plays, rendered through the loopback device: levels, lengths, loops, positions, pitch, writes into a
// playing buffer, and lost buffers.
#include "dsound_testing.h"

namespace DSoundTesting {
namespace {

// Both helpers check their call with EXPECT, so a failed query is recorded while the test runs on
// with the value read.
class PlaybackTest : public LoopbackTest {
 protected:
  static DWORD status(IDirectSoundBuffer* buffer) {
    DWORD flags = 0;
    EXPECT_EQ(buffer->GetStatus(&flags), DS_OK);
    return flags;
  }
  // The cursor counts bytes, not frames. A mono 16-bit frame takes two bytes, hence the "* 2"
  // where tests compare it with a frame number.
  static DWORD playCursor(IDirectSoundBuffer* buffer) {
    DWORD play = 0, write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    return play;
  }
};

TEST_F(PlaybackTest, AMonoBufferPlaysItsSamplesUnchangedInBothChannels) {
  const std::vector<int16_t> samples = tone(4410, 1, 1000, 0.5);
  IDirectSoundBuffer8* buffer = bufferOf(samples, 1);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // Twice the buffer's length is rendered, so that the second half shows the end of a buffer
  // played once: silence, no status flags and the cursor back at 0.
  const std::vector<float> out = render(8820);
  for (size_t frame = 0; frame < samples.size(); ++frame) {
    // The output is interleaved stereo floats, so frame n has its left sample at 2n and its right
    // one at 2n + 1. A 16-bit value is divided by 32768: 16384 becomes 0.5.
    ASSERT_NEAR(out[2 * frame], samples[frame] / 32768.0f, 1e-6) << frame;
    ASSERT_NEAR(out[2 * frame + 1], samples[frame] / 32768.0f, 1e-6) << frame;
  }
  size_t first = 0;
  EXPECT_EQ(soundingFrames(out, first), samples.size() - 1);  // the tone's first sample is 0
  EXPECT_EQ(status(buffer), 0u);
  EXPECT_EQ(playCursor(buffer), 0u);
}

TEST_F(PlaybackTest, AStereoBufferKeepsItsChannels) {
  std::vector<int16_t> samples = tone(2205, 2, 500, 0.8);
  // Only the right channel is quartered, so swapped or mixed channels would spoil the ratio of
  // 0.25. The integer division drops fractions, which the tolerance allows for.
  for (size_t frame = 0; frame < 2205; ++frame) samples[2 * frame + 1] = samples[2 * frame + 1] / 4;
  IDirectSoundBuffer8* buffer = bufferOf(samples, 2);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const std::vector<float> out = render(2205);
  EXPECT_NEAR(rms(out, 1) / rms(out, 0), 0.25, 1e-3);
  EXPECT_NEAR(out[2 * 100], samples[200] / 32768.0f, 1e-6);
}

TEST_F(PlaybackTest, VolumeIsHundredthsOfADecibel) {
  const std::vector<int16_t> samples = tone(44100, 1, 1000, 0.5);
  IDirectSoundBuffer8* quiet = bufferOf(samples, 1);
  ASSERT_EQ(quiet->SetVolume(-600), DS_OK);
  ASSERT_EQ(quiet->Play(0, 0, 0), DS_OK);
  const std::vector<float> out = render(22050);
  // A sine of peak 0.5 has an rms of 0.5 / √2, about 0.354. A volume of -600 is -6 dB, a factor of
  // about 0.501, so about 0.177 is expected.
  const double source = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(rms(out, 0, 1000) / source, std::pow(10.0, -6.0 / 20), 0.005);
}

TEST_F(PlaybackTest, ALoopingBufferPlaysOnUntilStoppedAndStopKeepsThePosition) {
  // 441 Hz at 44100 frames a second repeats every 100 frames, so the buffer holds ten whole
  // periods and loops without a jump.
  const std::vector<int16_t> samples = tone(1000, 1, 441, 0.5);
  IDirectSoundBuffer8* buffer = bufferOf(samples, 1);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 10500 frames are ten rounds of the buffer and 500 frames more, which puts the cursor at byte
  // 1000.
  const std::vector<float> out = render(10500);
  EXPECT_EQ(status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // The step of 37 shares no factor with 1000, so the checks fall on different places of the loop
  // in each round.
  for (size_t frame = 0; frame < 10500; frame += 37) {
    ASSERT_NEAR(out[2 * frame], samples[frame % 1000] / 32768.0f, 1e-6) << frame;
  }
  EXPECT_EQ(playCursor(buffer), 500u * 2);
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_EQ(status(buffer), 0u);
  EXPECT_EQ(playCursor(buffer), 1000u);
  const std::vector<float> silence = render(1000);
  EXPECT_EQ(rms(silence, 0), 0.0);
  // Playing again goes on from where it stopped.
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const std::vector<float> rest = render(1000);
  // Playback resumes at frame 500, so frame 10 of this rendering is sample 510.
  EXPECT_NEAR(rest[2 * 10], samples[510] / 32768.0f, 1e-6);
  size_t first = 0;
  const size_t sounding = soundingFrames(rest, first);
  // Sample 500 is a zero of the tone, so sound begins at frame 1. The sum gives the frame after
  // the last one heard: 1 + 499 = 500, the half that was left to play.
  EXPECT_EQ(first + sounding, 500u);
}

TEST_F(PlaybackTest, SetCurrentPositionMovesWhatPlaysNext) {
  // The two halves differ in value, so the first frame heard tells from which half it came.
  std::vector<int16_t> samples(4000, 1000);
  for (size_t frame = 2000; frame < 4000; ++frame) samples[frame] = -3000;
  IDirectSoundBuffer8* buffer = bufferOf(samples, 1);
  // Positions are given in bytes: frame 2000 is byte 4000.
  ASSERT_EQ(buffer->SetCurrentPosition(2000 * 2), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  std::vector<float> out = render(3000);
  size_t first = 0;
  EXPECT_EQ(soundingFrames(out, first), 2000u);
  EXPECT_NEAR(out[0], -3000 / 32768.0f, 1e-6);
  // While playing, a new position takes effect at once.
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  render(100);
  // This buffer is playing once, so from frame 3900 only 100 of its 4000 frames are left, and the
  // other 200 rendered are silent.
  ASSERT_EQ(buffer->SetCurrentPosition(3900 * 2), DS_OK);
  out = render(300);
  EXPECT_EQ(soundingFrames(out, first), 100u);
  // Byte 8000 is the buffer's size, the first offset that is no longer inside it.
  EXPECT_EQ(buffer->SetCurrentPosition(8000), DSERR_INVALIDPARAM);
}

TEST_F(PlaybackTest, APlayFromInsideTheBufferLoopsRoundAndPlayedOnceEndsAtTheEnd) {
  std::vector<int16_t> samples(1000);
  // The ramp runs from 100 to 10090 without a repeated or zero value, so a position wrong by a
  // single frame fails the comparison.
  for (size_t frame = 0; frame < samples.size(); ++frame) samples[frame] = static_cast<int16_t>(100 + 10 * frame);
  IDirectSoundBuffer8* buffer = bufferOf(samples, 1);
  ASSERT_EQ(buffer->SetCurrentPosition(600 * 2), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<float> out = render(1500);
  for (size_t frame = 0; frame < 1500; ++frame) {
    ASSERT_NEAR(out[2 * frame], samples[(600 + frame) % 1000] / 32768.0f, 1e-6) << frame;
  }
  // Asked to play once from here, it goes on where it is and ends with the buffer's last frame.
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // Started at frame 600, 1500 frames lead to 2100, which is frame 100 after two wraps. The second
  // Play must not move it.
  EXPECT_EQ(playCursor(buffer), 100u * 2);
  out = render(1000);
  for (size_t frame = 0; frame < 900; ++frame) {
    ASSERT_NEAR(out[2 * frame], samples[100 + frame] / 32768.0f, 1e-6) << frame;
  }
  size_t first = 0;
  EXPECT_EQ(soundingFrames(out, first), 900u);
  EXPECT_EQ(status(buffer), 0u);
  // Written while stopped, it plays what was written.
  for (int16_t& sample : samples) sample = static_cast<int16_t>(-sample);
  // The finished buffer starts again from frame 0, so output frame 500 is compared with the
  // negated sample 500.
  write(buffer, 0, samples.data(), 2000);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  out = render(1000);
  EXPECT_NEAR(out[2 * 500], samples[500] / 32768.0f, 1e-6);
}

TEST_F(PlaybackTest, WhatIsWrittenAheadOfTheWriteCursorIsWhatPlays) {
  // Nothing is written before Play. The count of sounding frames below relies on a new buffer
  // being silent.
  IDirectSoundBuffer8* buffer = makeBuffer(pcm(1), 44100 * 2);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  render(4410);
  DWORD play = 0, writeCursor = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &writeCursor), DS_OK);
  EXPECT_EQ(play, 4410u * 2);
  EXPECT_GT(writeCursor, play);
  // The write cursor must lead by less than a tenth of a second, 8820 bytes. The gap of under 4410
  // frames and the 4410 loud ones then fit into the 8820 frames rendered.
  EXPECT_LT(writeCursor - play, 44100u * 2 / 10);
  const std::vector<int16_t> loud(4410, 8000);
  write(buffer, writeCursor, loud.data(), 4410 * 2);
  const std::vector<float> out = render(8820);
  size_t first = 0;
  EXPECT_EQ(soundingFrames(out, first), 4410u);
  // Rendering goes on from the play cursor, so the silence before the loud part is the gap between
  // the cursors, halved from bytes to frames.
  EXPECT_EQ(first, (writeCursor - play) / 2);
  EXPECT_NEAR(out[2 * first], 8000 / 32768.0f, 1e-6);
}

TEST_F(PlaybackTest, WhatIsWrittenFromThePlayCursorOnIsWhatPlaysEvenAcrossTheWrap) {
  // The bytes between the play and the write cursor are already with the mixer: written over, they are
  // taken again from the buffer's memory.
  IDirectSoundBuffer8* buffer = makeBuffer(pcm(1), 10000 * 2);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  render(9000);
  const DWORD play = playCursor(buffer);
  ASSERT_EQ(play, 9000u * 2);
  // Written from frame 9000 of 10000, the 2000 values fill the last 1000 frames and wrap onto the
  // first 1000. They count from 1, so no written frame can pass for silence.
  std::vector<int16_t> numbered(2000);
  for (size_t frame = 0; frame < numbered.size(); ++frame) numbered[frame] = static_cast<int16_t>(frame + 1);
  write(buffer, play, numbered.data(), 2000 * 2);
  const std::vector<float> out = render(3000);
  for (size_t frame = 0; frame < 3000; ++frame) {
    const float expected = frame < 2000 ? numbered[frame] / 32768.0f : 0.0f;
    // Exact equality works here because a 16-bit integer divided by 32768 has an exact float
    // value.
    ASSERT_EQ(out[2 * frame], expected) << frame;
    ASSERT_EQ(out[2 * frame + 1], expected) << frame;
  }
}

TEST_F(PlaybackTest, HalfTheFrequencyPlaysTwiceAsLong) {
  const std::vector<int16_t> samples(4410, 4000);
  IDirectSoundBuffer8* buffer = bufferOf(samples, 1, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY);
  ASSERT_EQ(buffer->SetFrequency(22050), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const std::vector<float> out = render(13230);
  size_t first = 0;
  // 4410 frames at 22050 a second last 0.2 seconds, which is 8820 frames of output. The tolerance
  // of 4 leaves room for the resampling at both ends.
  EXPECT_NEAR(double(soundingFrames(out, first)), 8820.0, 4.0);
  // DirectSound's lowest frequency is 100.
  EXPECT_EQ(buffer->SetFrequency(99), DSERR_INVALIDPARAM);
}

TEST_F(PlaybackTest, ALostBufferStopsAndRefusesUntilRestored) {
  IDirectSoundBuffer8* buffer = bufferOf(tone(44100, 1, 1000, 0.5), 1);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  render(100);
  DSound::loseBuffers();
  // The status is compared whole, so the playing and looping flags must be gone as well.
  EXPECT_EQ(status(buffer), DSBSTATUS_BUFFERLOST);
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
  void* part = nullptr;
  DWORD bytes = 0;
  EXPECT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(rms(render(1000), 0), 0.0);
  ASSERT_EQ(buffer->Restore(), DS_OK);
  EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // Nothing is written after Restore, so this level also requires that the buffer still has
  // audible content.
  EXPECT_GT(rms(render(1000), 0), 0.1);
}

TEST_F(PlaybackTest, OnlyPlayingBuffersHoldASource) {
  // More buffers than the mixer has sources: those that are not playing hold none.
  const std::vector<int16_t> samples(441, 100);
  for (int i = 0; i < 300; ++i) bufferOf(samples, 1);
  for (int i = 0; i < 300; ++i) {
    // Each buffer is stopped before the next one plays, so one source at a time is enough for all
    // 300.
    ASSERT_EQ(buffers_[i]->Play(0, 0, 0), DS_OK) << i;
    buffers_[i]->Stop();
  }
}

}  // namespace
}  // namespace DSoundTesting
