#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kurvo {

// A key of a method file: its section and its name.
struct MethodKey {
    const char* section;
    const char* name;
};

// A method file's text: comments, sections and one value a line.
class MethodWriter {
public:
    void comment(std::string_view text);
    void section(const char* name);
    void value(const MethodKey& key, const std::string& value);
    const std::string& text() const { return text_; }

private:
    void line(const std::string& text);
    std::string text_;
};

// Reads the values of a method file. The first value that cannot be used is
// what the operator is told about, in the form "[Section] Key=value: why";
// after it every value reads as nothing.
class MethodReader {
public:
    explicit MethodReader(std::filesystem::path file);

    bool has(const MethodKey& key) const;
    // The value as written; it must be there and be UTF-8.
    std::string text(const MethodKey& key);
    // The value as written, when the whole of it is a number.
    std::string number(const MethodKey& key);
    // A whole number from lowest to highest; `what` says so when it is not.
    int integer(const MethodKey& key, int lowest, int highest, const std::string& what);
    // 0 or 1.
    bool flag(const MethodKey& key);

    // Says why the value of key cannot be used, unless an earlier one is
    // already the one to tell.
    void refuse(const MethodKey& key, const std::string& value, const std::string& why);
    const std::string& error() const { return error_; }

private:
    std::string raw(const MethodKey& key) const;

    std::filesystem::path file_;
    std::string error_;
};

// The number a whole text is (an optional "+" in front), when it is a finite one.
std::optional<double> exact_number(std::string_view text);

}  // namespace kurvo
