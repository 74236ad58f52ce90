// A named pipe chosen as the file to save: written through when a program
// reads it, refused at once (not waited for) when nobody does.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/replacing_file.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

TEST(SaveToPipe, APipeNobodyReadsIsRefusedAtOnceAndStaysAPipe)
{
    testing::TempDir dir;
    const std::filesystem::path pipe = dir.path() / "pipe.esv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    ReplacingFile file(pipe.string());
    file.write("-.2,.0125\r\n");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), ENXIO);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(SaveToPipe, APipeWithAReaderGetsTheWholeText)
{
    testing::TempDir dir;
    const std::filesystem::path pipe = dir.path() / "pipe.esv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    // More than one buffer of the writer, less than the pipe holds.
    const std::string text = std::string(20000, 'x') + "\r\n";
    {
        ReplacingFile file(pipe.string());
        file.write(text);
        EXPECT_TRUE(file.commit()) << file.error();
    }
    std::string got(text.size() + 16, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    ASSERT_GE(n, 0);
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, text);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

}  // namespace
}  // namespace kurvo
