#pragma once

#include <string>
#include <string_view>

namespace kurvo {

// Writes a file so that an existing file of that name is replaced only by a
// complete new one: the bytes go to a temporary file in the same folder,
// which is renamed over the target when everything was written. A target
// that may not be written is refused and left as it is. A target that exists
// but is not a regular file (a device, a pipe) is written directly, since
// renaming over it would replace the device itself; so is a writable file in
// a folder that refuses the temporary file.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    // Removes the temporary file unless commit() succeeded.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False from the first failed step on; later writes are ignored.
    bool ok() const { return error_ == 0; }
    // errno of the first failure, 0 while everything succeeded.
    int error() const { return error_; }

    // Deletes what killed writes of this program left in the folder: regular
    // files of this user named exactly as the temporary files are, last
    // written over a minute before this one was made. Nothing else is
    // touched; without a temporary file of its own it does nothing.
    void remove_stale_temporaries() const;

    void write(std::string_view bytes);
    // Writes what is buffered, syncs, closes and puts the file in place.
    bool commit();

private:
    void open_in_place();
    // 0, or the errno that refused the temporary file.
    int open_temporary();
    // Writes the first length bytes of the buffer and drops them.
    void write_out(std::size_t length);
    void fail(int error);

    std::string target_;
    std::string temporary_;  // empty when writing the target directly
    std::string buffer_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

}  // namespace kurvo
