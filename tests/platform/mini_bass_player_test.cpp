#include "platform/mini_bass_player.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "formats/errors.h"
#include "tests/platform/wav_test_util.h"

namespace {

// Waits up to `ms` for the audio thread to make `done` true.
bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The tests run on SDL's dummy driver (SDL_AUDIODRIVER=dummy): a device
// without sound that consumes samples at the pace of a real one.
class MiniBassPlayer : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(TMiniBassPlayer::InitBass()) << "no audio device"; }
    void TearDown() override
    {
        player.reset();
        EXPECT_TRUE(TMiniBassPlayer::FreeBass());
        EXPECT_FALSE(TMiniBassPlayer::IsBassStarted());
    }

    // Opens `bytes` at an offset inside a larger stream, as an archive entry.
    bool OpenEntry(const QByteArray& bytes)
    {
        data = QByteArray(17, 'x') + bytes + QByteArray(5, 'y');
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        return player->Open(buf, 17, uint64_t(bytes.size()));
    }

    QByteArray data;
    std::unique_ptr<TMiniBassPlayer> player = std::make_unique<TMiniBassPlayer>();
};

// Length is in bytes of the decoded 16-bit stream, at the sound's own rate
// and channel count, whatever the file's sample size.
TEST_F(MiniBassPlayer, LengthIsOfTheDecoded16BitStream)
{
    struct
    {
        int Bits, Channels, Rate, Frames;
        uint32_t Length;
    } cases[] = {
        {8, 1, 22050, 11025, 22050},
        {16, 1, 8000, 4000, 8000},
        {16, 2, 44100, 22050, 88200},
        {8, 2, 11025, 1000, 4000},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(OpenEntry(wav_test::Pcm(c.Bits, c.Channels, c.Rate, c.Frames))) << c.Bits << " bits";
        EXPECT_EQ(player->GetLength(), c.Length) << c.Bits << " bits, " << c.Channels << " channels";
        EXPECT_EQ(player->GetCurrentPosition(), 0u);
        EXPECT_TRUE(player->Mem().isEmpty()); // it plays from its decoded copy
    }
}

TEST_F(MiniBassPlayer, PlayPauseStopAndSeek)
{
    // Two seconds of 8-bit mono: long enough that nothing ends on its own.
    ASSERT_TRUE(OpenEntry(wav_test::Pcm(8, 1, 22050, 44100)));
    const uint32_t length = player->GetLength();
    ASSERT_EQ(length, 88200u);

    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return player->GetCurrentPosition() > 0; })) << "position does not advance";
    EXPECT_EQ(player->GetCurrentPosition() % 2, 0u); // whole samples

    player->Pause();
    EXPECT_FALSE(player->IsPlaying());
    const uint32_t paused = player->GetCurrentPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(player->GetCurrentPosition(), paused);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return player->GetCurrentPosition() > paused; })) << "does not resume";
    EXPECT_LT(player->GetCurrentPosition(), length);

    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetCurrentPosition(), 0u);

    player->SetCurrentPosition(length / 2 + 1); // odd: lands on a whole sample
    EXPECT_EQ(player->GetCurrentPosition(), length / 2);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return player->GetCurrentPosition() > length / 2; }));
    player->SetCurrentPosition(UINT32_MAX);
    EXPECT_LE(player->GetCurrentPosition(), length);
}

TEST_F(MiniBassPlayer, ASoundPlayedToItsEndStartsAgainOnPlay)
{
    ASSERT_TRUE(OpenEntry(wav_test::Pcm(16, 1, 44100, 2205))); // 50 ms
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return !player->IsPlaying(); })) << "never ends";
    EXPECT_EQ(player->GetCurrentPosition(), player->GetLength());
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_LT(player->GetCurrentPosition(), player->GetLength());
}

// Bytes that are no sound open nothing and crash nothing; the player then
// holds the refused bytes until the next open.
TEST_F(MiniBassPlayer, DamagedOrEmptyDataOpensNothing)
{
    QByteArray noFormat = wav_test::Pcm(16, 1, 8000, 100);
    noFormat.replace(12, 4, "junk");
    QByteArray zeroRate = wav_test::Pcm(16, 1, 8000, 100);
    zeroRate.replace(24, 4, QByteArray(4, '\0'));
    for (const QByteArray& bytes : {wav_test::Damaged(), QByteArray(300, '\x7f'), noFormat, zeroRate}) {
        ASSERT_TRUE(OpenEntry(wav_test::Pcm(16, 1, 8000, 100)));
        EXPECT_FALSE(OpenEntry(bytes));
        EXPECT_FALSE(player->IsOpen()); // the earlier sound is closed too
        EXPECT_EQ(player->Mem(), bytes);
        EXPECT_EQ(player->GetLength(), 0u);
    }
    // Size 0 copies nothing, wherever the stream stands.
    QByteArray some("abc");
    QBuffer buf(&some);
    buf.open(QIODevice::ReadOnly);
    EXPECT_FALSE(player->Open(buf, 1000, 0));
    EXPECT_TRUE(player->Mem().isEmpty());
    EXPECT_FALSE(player->Open(static_cast<const TDrsStore*>(nullptr), 0, 0));
}

// A data chunk without samples in a format that needs converting (8-bit
// PCM) opens as a sound of no length, like one that needs none (16-bit),
// and copies nothing from nowhere; so does a 24-bit file whose empty data
// chunk is followed by stray bytes.
TEST_F(MiniBassPlayer, AnEmptyDataChunkThatNeedsConvertingOpensEmpty)
{
    const QByteArray strayAfterEmpty = QByteArray::fromBase64(
        "UklGRlABAABXQVZFZm10IBAAAAABAAEAESsAADOBAAADABgAZGF0YQAAAAAAAAAAAgMBAgMBAgMBAgMBAgMBAgMBAgMBAgMBAgMBKwAAAjM=");
    for (const int bits : {8, 16}) {
        QByteArray empty = wav_test::Pcm(bits, 1, 8000, 0);
        SCOPED_TRACE(bits);
        EXPECT_TRUE(OpenEntry(empty));
        EXPECT_EQ(player->GetLength(), 0u);
    }
    EXPECT_TRUE(OpenEntry(strayAfterEmpty));
    EXPECT_EQ(player->GetLength(), 0u);
    player->Play();
    player->Stop();
}

// A data chunk that claims more than the file holds plays what it holds;
// bytes of WAVE data without the RIFF header are no sound. Neither may
// make the player size anything from the claims.
TEST_F(MiniBassPlayer, ClaimsPastTheFileCostNothing)
{
    QByteArray longClaim = wav_test::Pcm(16, 1, 8000, 10);
    longClaim.replace(40, 4, QByteArray("\xF0\xFF\xFF\x7F", 4));
    EXPECT_TRUE(OpenEntry(longClaim));
    EXPECT_EQ(player->GetLength(), 20u);
    const QByteArray noRiff = QByteArray::fromBase64("V0FWRWZtdCAQAAAAAQABABErAAA2gQAAAwAYAGRhdGHiDSCQFA==");
    EXPECT_FALSE(OpenEntry(noRiff));
    EXPECT_FALSE(OpenEntry(wav_test::Pcm(16, 1, 8000, 10).mid(8)));
}

TEST_F(MiniBassPlayer, BytesOutsideTheStreamRaiseTheReadError)
{
    ASSERT_TRUE(OpenEntry(wav_test::Pcm(16, 1, 8000, 100)));
    QByteArray some(40, 'a');
    QBuffer buf(&some);
    buf.open(QIODevice::ReadOnly);
    for (auto [offset, size] : {std::pair<uint64_t, uint64_t>{30, 11}, {41, 1}, {1, UINT64_MAX}}) {
        try {
            player->Open(buf, offset, size);
            ADD_FAILURE() << offset << "+" << size << " read";
        } catch (const TException& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(SStreamReadError));
        }
        EXPECT_FALSE(player->IsOpen());
    }
}

TEST_F(MiniBassPlayer, WithoutASoundEverythingIsZeroAndDoesNothing)
{
    EXPECT_EQ(player->GetLength(), 0u);
    EXPECT_EQ(player->GetCurrentPosition(), 0u);
    player->Stop();
    player->Pause();
    player->Play();
    player->SetCurrentPosition(100);
    player->Close();
    EXPECT_FALSE(player->IsOpen());
    EXPECT_FALSE(player->IsPlaying());
    // A second open replaces the first.
    ASSERT_TRUE(OpenEntry(wav_test::Pcm(16, 1, 8000, 100)));
    ASSERT_TRUE(OpenEntry(wav_test::Pcm(8, 1, 8000, 300)));
    EXPECT_EQ(player->GetLength(), 600u);
}

// The device starts once for several users and closes with the last; a
// player kept past the close plays nothing.
TEST(MiniBassPlayerDevice, StartsAreCountedAndAMissingDeviceIsReported)
{
    ASSERT_FALSE(TMiniBassPlayer::IsBassStarted());
    EXPECT_FALSE(TMiniBassPlayer::FreeBass());
    ASSERT_TRUE(TMiniBassPlayer::InitBass());
    ASSERT_TRUE(TMiniBassPlayer::InitBass());
    TMiniBassPlayer p;
    QByteArray w = wav_test::Pcm(16, 1, 8000, 8000);
    QBuffer buf(&w);
    buf.open(QIODevice::ReadOnly);
    ASSERT_TRUE(p.Open(buf, 0, uint64_t(w.size())));
    EXPECT_TRUE(TMiniBassPlayer::FreeBass());
    EXPECT_TRUE(TMiniBassPlayer::IsBassStarted());
    EXPECT_TRUE(TMiniBassPlayer::FreeBass());
    EXPECT_FALSE(TMiniBassPlayer::IsBassStarted());
    p.Play();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_FALSE(p.Open(buf, 0, uint64_t(w.size()))); // no device, no sound

    const bool hadDriver = qEnvironmentVariableIsSet("SDL_AUDIODRIVER");
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(TMiniBassPlayer::InitBass());
    EXPECT_FALSE(TMiniBassPlayer::IsBassStarted());
    if (hadDriver)
        qputenv("SDL_AUDIODRIVER", driver);
    else
        qunsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(TMiniBassPlayer::InitBass());
    EXPECT_TRUE(TMiniBassPlayer::FreeBass());
}

// Starting the sound leaves the program's signals alone: SIGTERM and
// SIGINT still end it.
TEST(MiniBassPlayerDevice, LeavesTheSignalsAlone)
{
    ASSERT_TRUE(TMiniBassPlayer::InitBass());
    for (int sig : {SIGTERM, SIGINT}) {
        struct sigaction sa = {};
        ASSERT_EQ(sigaction(sig, nullptr, &sa), 0);
        EXPECT_TRUE(sa.sa_handler == SIG_DFL) << sig;
    }
    EXPECT_TRUE(TMiniBassPlayer::FreeBass());
}

} // namespace
