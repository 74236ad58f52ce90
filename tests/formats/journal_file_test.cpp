/*
 * Writes journals of a run with JournalWriter, damages or rewrites their bytes, and checks how
 * much read_journal still recovers. A journal is a 12-byte header followed by records, each of
 * them a type byte, a two-byte length, the payload and a four-byte checksum. Reading keeps the
 * records before the first bad one and marks the rest as damage. The later tests turn to
 * ownership: a journal held by a writer or a JournalClaim is not offered as abandoned, and a claim
 * must be released or its file removed before another can have it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "formats/journal_file.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// Reads through the stream buffer, so white space and zero bytes come through unchanged. A file
// that cannot be opened gives an empty vector.
std::vector<char> bytes_of(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are on file before the caller reads them back.
void write_bytes(const std::filesystem::path& p, const std::vector<char>& bytes)
{
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test its own directory, so abandoned_journals sees just the files that the test put
// there.
class JournalFile : public ::testing::Test {
protected:
    // A journal of one run: 5 samples, two cycle starts, a stop; closed
    // again, as a crashed program leaves it.
    std::filesystem::path write_run()
    {
        JournalWriter writer;
        EXPECT_TRUE(writer.create(dir.path()));
        writer.append_text(JournalRecord::Run, {{"operator", "山田"}, {"start", "2026-12-20 09:30:05"}});
        writer.append_cycle(0);
        // The four fields get different values, so swapped fields would show: sample 4 is 4, -4,
        // 104 and 7.
        for (int16_t i = 0; i < 5; ++i)
            writer.append_sample(i, static_cast<int16_t>(-i), static_cast<int16_t>(100 + i), 7);
        writer.append_cycle(3);
        writer.append_text(JournalRecord::Stop, {{"stop", "2026-12-20 09:31:00"}});
        writer.sync();
        // Copied before the writer goes out of scope, which ends its hold on the file and lets
        // later readers and claims have it.
        const std::filesystem::path path = writer.path();
        // Closing without discard leaves the file, as a killed program does.
        return path;
    }

    testing::TempDir dir;
};

TEST_F(JournalFile, ReadsBackWhatWasWritten)
{
    const JournalContents j = read_journal(write_run());
    ASSERT_EQ(j.status, JournalContents::Status::Read);
    EXPECT_FALSE(j.damaged);
    ASSERT_EQ(j.samples.size(), 5u);
    EXPECT_EQ(j.samples[4].x, 4);
    EXPECT_EQ(j.samples[4].y, -4);
    EXPECT_EQ(j.samples[4].extra1, 104);
    EXPECT_EQ(j.samples[4].extra2, 7);
    EXPECT_EQ(j.cycle_starts, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(j.run.at("operator"), "山田");
    EXPECT_EQ(j.stop.at("stop"), "2026-12-20 09:31:00");
}

// Cuts the file at each length from the bare header to the whole and reads it again. A cut at the
// end of a record loses data without counting as damage, since nothing incomplete is left behind.
TEST_F(JournalFile, ACutAnywhereKeepsEveryCompleteRecordBeforeIt)
{
    const std::filesystem::path path = write_run();
    const std::vector<char> whole = bytes_of(path);
    // Where each record ends: the file header, the run record, a cycle start,
    // five samples, a cycle start, the stop record.
    const std::size_t run = 7 + std::string("operator=山田\nstart=2026-12-20 09:30:05\n").size();
    std::vector<std::size_t> ends{12, 12 + run, 12 + run + 11};
    // A sample is 8 bytes of payload plus 7, and a cycle start 4 plus 7. The first two samples
    // therefore end at 87 and 102, and a cut at 100 keeps one sample and counts as damaged.
    for (int i = 0; i < 5; ++i) ends.push_back(ends.back() + 15);
    ends.push_back(ends.back() + 11);
    ends.push_back(whole.size());
    // Confirms the layout worked out above against the real file size; if it were off, the cuts
    // below would be judged by wrong boundaries.
    ASSERT_EQ(ends.back() - ends[ends.size() - 2],
              7 + std::string("stop=2026-12-20 09:31:00\n").size());

    // Starts at 12 because a shorter file lacks a complete header and could not be expected to
    // read as a journal.
    for (std::size_t cut = 12; cut <= whole.size(); ++cut) {
        write_bytes(path, std::vector<char>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        const JournalContents j = read_journal(path);
        ASSERT_EQ(j.status, JournalContents::Status::Read) << cut;
        const bool at_boundary = std::find(ends.begin(), ends.end(), cut) != ends.end();
        EXPECT_EQ(j.damaged, !at_boundary) << cut;
        // Samples are the records ending at 3 + k for the k-th sample.
        std::size_t complete_samples = 0;
        for (int k = 0; k < 5; ++k) complete_samples += ends[3 + static_cast<std::size_t>(k)] <= cut;
        EXPECT_EQ(j.samples.size(), complete_samples) << cut;
    }
}

TEST_F(JournalFile, AFlippedByteEndsTheRecordsThatAreTrusted)
{
    const std::filesystem::path path = write_run();
    std::vector<char> bytes = bytes_of(path);
    // The third sample's record: type 'S', length 8, x = 2.
    const std::vector<char> third{'S', 8, 0, 2, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), third.begin(), third.end());
    ASSERT_NE(at, bytes.end());
    // Offset 4 is the high byte of x, so x would become 4098. The type and length stay valid,
    // which leaves the checksum as the only sign of the damage.
    at[4] ^= 0x10;
    write_bytes(path, bytes);

    const JournalContents j = read_journal(path);
    EXPECT_TRUE(j.damaged);
    ASSERT_EQ(j.samples.size(), 2u);
    EXPECT_EQ(j.samples[1].x, 1);
    // Reading ends at the bad record even though those behind it are intact: samples 3 and 4 and
    // the cycle start at 3 are given up too.
    EXPECT_EQ(j.cycle_starts, std::vector<int32_t>{0});
}

TEST_F(JournalFile, AnotherVersionOrAForeignFileIsNotRead)
{
    const std::filesystem::path path = write_run();
    std::vector<char> bytes = bytes_of(path);
    // The version sits at offset 8 of the header. An unknown one is still reported, so a caller
    // can tell a journal of another version from a foreign file.
    bytes[8] = 2;
    write_bytes(path, bytes);
    EXPECT_EQ(read_journal(path).status, JournalContents::Status::OtherVersion);
    EXPECT_EQ(read_journal(path).version, 2);

    // Five bytes are also less than a header, so the reader must cope with the short file before
    // it compares anything.
    write_bytes(path, {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(read_journal(path).status, JournalContents::Status::NotAJournal);
    EXPECT_EQ(read_journal(dir.path() / "none.journal").status, JournalContents::Status::Missing);
}

// A big store's cycle starts lie beyond 16 bits; a journal of a store of
// old, whose cycle starts were 16-bit records, still reads.
TEST_F(JournalFile, CycleStartsOfAnySizeReadBack)
{
    const std::filesystem::path path = write_run();
    std::vector<char> bytes = bytes_of(path);
    // The cycle start 3 as a record of old: 'C', length 2, the index, its checksum.
    const std::vector<char> wide{'C', 4, 0, 3, 0, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), wide.begin(), wide.end());
    ASSERT_NE(at, bytes.end());
    std::vector<char> narrow{'C', 2, 0, 3, 0};
    // The checksum covers type, length and payload, and is stored low byte first like the other
    // numbers. With a wrong one the reader would stop here and the start at 3 would be missing.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(narrow.data()), static_cast<uInt>(narrow.size())));
    for (int i = 0; i < 4; ++i) narrow.push_back(static_cast<char>(crc >> (8 * i)));
    // Taken before the erase, which invalidates the iterator. The old record is 7 bytes and a
    // checksum, 11 in all; the new one is 9 and goes in at the same place to keep the order of the
    // records.
    const auto offset = at - bytes.begin();
    bytes.erase(at, at + 11);
    bytes.insert(bytes.begin() + offset, narrow.begin(), narrow.end());
    write_bytes(path, bytes);
    EXPECT_EQ(read_journal(path).cycle_starts, (std::vector<int32_t>{0, 3}));

    JournalWriter writer;
    ASSERT_TRUE(writer.create(dir.path()));
    // 32767 and 32768 lie on either side of the signed 16-bit limit, where a narrow field would
    // turn negative.
    for (const int32_t start : {0, 32767, 32768, 1'999'999}) writer.append_cycle(start);
    // The writer stays open while the file is read, so its records have to be written out first.
    writer.sync();
    EXPECT_EQ(read_journal(writer.path()).cycle_starts,
              (std::vector<int32_t>{0, 32767, 32768, 1'999'999}));
}

// The closed journal and the held one lie in the same directory, and only the closed one may be
// listed.
TEST_F(JournalFile, AJournalStillHeldByAProgramIsNotAbandoned)
{
    const std::filesystem::path left = write_run();
    JournalWriter running;
    ASSERT_TRUE(running.create(dir.path()));
    EXPECT_EQ(abandoned_journals(dir.path()), std::vector<std::filesystem::path>{left});
    running.discard();
    // The writer still knows its path after discard, though the file is gone.
    EXPECT_FALSE(std::filesystem::exists(running.path()));
}

// A pipe named like a journal would block the opening for good; the test
// frees it after a few seconds, should it block.
TEST_F(JournalFile, APipeOrALinkToOneNamedLikeAJournalIsNeverOpened)
{
    const std::filesystem::path left = write_run();
    const std::filesystem::path pipe = dir.path() / "run-pipe00.journal";
    // Opening a pipe for reading waits until someone opens it for writing, and here nobody does.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The link checks that the kind of file is judged by what the link leads to.
    std::filesystem::create_symlink(pipe, dir.path() / "run-link00.journal");

    // Runs on a thread of its own so that the test can give up waiting. The future's destructor
    // waits for that thread, so a blocked open has to be freed before the test can end.
    auto looked = std::async(std::launch::async, [&] {
        JournalClaim claim;
        return std::make_tuple(abandoned_journals(dir.path()), read_journal(pipe).status,
                               claim.take(pipe) || claim.take(dir.path() / "run-link00.journal"));
    });
    if (looked.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // The non-blocking open for writing fails at once while no reader waits, and releases one
        // that does. It is repeated because several of the calls could block, one after the other.
        ADD_FAILURE() << "opening a pipe blocked";
        // A writer lets a blocked reader's open return.
        while (looked.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    }
    const auto [abandoned, status, claimed] = looked.get();
    EXPECT_EQ(abandoned, std::vector<std::filesystem::path>{left});
    EXPECT_EQ(status, JournalContents::Status::Missing);
    EXPECT_FALSE(claimed);
}

// Follows a journal from one claim to another: while it is held it is neither listed nor
// claimable, release leaves the file in place, and remove deletes it and ends the hold.
TEST_F(JournalFile, AClaimedJournalIsHeldByOneProgramUntilItLetsItGo)
{
    const std::filesystem::path left = write_run();
    JournalClaim first;
    ASSERT_TRUE(first.take(left));
    EXPECT_EQ(first.read().samples.size(), 5u);
    EXPECT_TRUE(abandoned_journals(dir.path()).empty()) << "held, it is not offered";
    // Both claims live in the same process, so the hold has to work between two objects; a lock
    // owned by the process as a whole would let the second one in.
    JournalClaim second;
    EXPECT_FALSE(second.take(left));

    first.release();
    EXPECT_TRUE(std::filesystem::exists(left));
    ASSERT_TRUE(second.take(left));
    second.remove();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_FALSE(second.held());
}

}  // namespace
}  // namespace kurvo
