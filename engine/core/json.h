#pragma once
// The document value of the whole system: every project document, action payload and service answer.
// A plain value: copies share storage until one of them changes (copy on write), so passing and
// returning by value is cheap and a change never shows in another copy.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rirazovar {

// The one error of the parser: where reading stopped (a byte offset into the input) and why.
class JSONParseError : public std::exception {
public:
    JSONParseError(std::int64_t offset, std::string reason);

    std::int64_t offset;
    std::string reason;

    // "Invalid JSON at byte 12: expected , or }"
    [[nodiscard]] const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

class JSON {
public:
    // The order of the cases is the order of their tags.
    enum class Kind : std::uint8_t { boolean, number, string, array, object, null };
    using Array = std::vector<JSON>;
    using Member = std::pair<std::string, JSON>;
    using Object = std::vector<Member>;

    // Absent, or a view of items. Unlike std::optional, * gives the view by value, so
    // `for (const JSON& e : *doc.asArray())` is safe although the optional itself is a temporary.
    template <typename Item>
    class OptionalSpan {
    public:
        OptionalSpan() = default;
        OptionalSpan(std::nullopt_t) {}
        explicit OptionalSpan(std::span<const Item> items) : items_(items), present_(true) {}

        [[nodiscard]] bool has_value() const { return present_; }
        explicit operator bool() const { return present_; }
        [[nodiscard]] std::span<const Item> operator*() const { return items_; }
        [[nodiscard]] const std::span<const Item>* operator->() const { return &items_; }
        [[nodiscard]] std::span<const Item> value_or(std::span<const Item> fallback) const { return present_ ? items_ : fallback; }

    private:
        std::span<const Item> items_;
        bool present_ = false;
    };

    JSON() noexcept = default;  // null
    JSON(std::nullptr_t) noexcept {}
    JSON(bool value) noexcept : kind_(Kind::boolean), bool_(value) {}
    // Integers are numbers whose text is the decimal integer ("0", "-12").
    template <typename Integer>
        requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> && !std::is_same_v<Integer, char>)
    JSON(Integer value) : JSON(integerText(value), Kind::number)
    {
    }
    // Floating values are numbers whose text is PythonFloat::repr of the value ("1.0", "1e+16").
    JSON(double value);
    JSON(const char* text) : JSON(std::string(text)) {}
    JSON(std::string_view text) : JSON(std::string(text)) {}
    JSON(std::string text) : JSON(std::move(text), Kind::string) {}
    JSON(Array elements);
    JSON(Object members);

    [[nodiscard]] static JSON fromInt(std::int64_t value) { return JSON(value); }
    [[nodiscard]] static JSON fromDouble(double value) { return JSON(value); }
    // A number holding exactly this text; the caller vouches that it reads as a number.
    [[nodiscard]] static JSON number(std::string text) { return JSON(std::move(text), Kind::number); }
    [[nodiscard]] static JSON array(std::initializer_list<JSON> elements = {}) { return JSON(Array(elements)); }
    // The value, or null when it is absent.
    template <typename T>
    [[nodiscard]] static JSON orNull(const std::optional<T>& value)
    {
        return value ? JSON(*value) : JSON();
    }
    // An array of these texts, in order.
    [[nodiscard]] static JSON strings(std::span<const std::string> texts)
    {
        Array elements;
        elements.reserve(texts.size());
        for (const auto& text : texts)
            elements.emplace_back(text);
        return JSON(std::move(elements));
    }
    // Pairs in the order given; repeated keys are kept, not merged.
    [[nodiscard]] static JSON object(std::initializer_list<Member> members = {}) { return JSON(Object(members)); }

    // Parsing; every failure throws JSONParseError.
    [[nodiscard]] static JSON parse(std::string_view text);
    [[nodiscard]] static JSON parse(std::span<const std::uint8_t> bytes);
    // Reads the whole file (a read failure is thrown as std::filesystem::filesystem_error), then parses it.
    [[nodiscard]] static JSON parseFile(const std::filesystem::path& path);

    [[nodiscard]] Kind kind() const noexcept { return kind_; }

    // The member with that key; the last pair with the key wins. Absent when this is no object.
    [[nodiscard]] std::optional<JSON> operator[](std::string_view key) const;
    // The element at a zero-based index. Absent when this is no array or the index is out of range.
    [[nodiscard]] std::optional<JSON> operator[](std::int64_t index) const;
    // The same member as operator[], without a copy; nullptr when absent. Valid until this value changes.
    [[nodiscard]] const JSON* find(std::string_view key) const;

    [[nodiscard]] std::optional<bool> asBool() const;
    [[nodiscard]] std::optional<std::int64_t> asInt() const;
    [[nodiscard]] std::optional<double> asDouble() const;
    // The text of a string (a number is not given as a string).
    [[nodiscard]] std::optional<std::string> asString() const;
    // The same text without a copy; valid while this value (or a copy sharing it) is unchanged.
    [[nodiscard]] std::optional<std::string_view> asStringView() const;
    // The text of a number, exactly as read or made.
    [[nodiscard]] std::optional<std::string> numberText() const;
    // Views of the elements and pairs; valid while this value (or a copy sharing it) is unchanged.
    [[nodiscard]] OptionalSpan<JSON> asArray() const&;
    [[nodiscard]] OptionalSpan<Member> asObject() const&;
    // A view into a temporary document would outlive it (a range-for over `*f().asArray()` reads freed
    // items): keep the document in a variable first.
    OptionalSpan<JSON> asArray() const&& = delete;
    OptionalSpan<Member> asObject() const&& = delete;
    [[nodiscard]] bool isNull() const noexcept { return kind_ == Kind::null; }
    [[nodiscard]] bool truthy() const;
    // Keys in pair order, repeated keys repeated; empty for anything but an object.
    [[nodiscard]] std::vector<std::string> keys() const;

    // On an object: the first pair with the key gets the value, or the pair is appended. Else nothing.
    void set(std::string_view key, JSON value);
    // On an object: every pair with the key goes. Else nothing.
    void remove(std::string_view key);
    // A copy with each pair of other applied as set() does; shallow.
    [[nodiscard]] JSON merging(const JSON& other) const;

    friend bool operator==(const JSON& a, const JSON& b);

    // One line, keys sorted by code point, everything outside printable ASCII escaped: for hashing,
    // comparing and sending.
    [[nodiscard]] std::string pythonCanonicalText() const;
    // One line without spaces (separators "," and ":"), stored key order, everything outside printable
    // ASCII escaped: the compact text of documents inside binary files.
    [[nodiscard]] std::string pythonCompactText() const;
    // One line, separators ", " and ": ", stored key order, everything outside printable ASCII escaped: the
    // show manifest as the show page reads it.
    [[nodiscard]] std::string pythonDumpsText() const;
    // Two-space indentation, stored key order, non-ASCII as UTF-8, no final line break: every document file.
    [[nodiscard]] std::string pythonFileText() const;
    // Writes pythonFileText() through a FileReplacement: a reader sees the old or the whole new document,
    // and a link at the path is replaced, never followed. Missing folders are created. Throws the file
    // system's errors (std::filesystem::filesystem_error, with the reason).
    void writePythonFile(const std::filesystem::path& path) const;
    // Appends text as a quoted string literal with the escapes of both text forms.
    static void appendQuoted(std::string_view text, std::string& output, bool asciiOnly);

private:
    struct Storage;

    JSON(std::string text, Kind kind);

    template <typename Integer>
    static std::string integerText(Integer value)
    {
        if constexpr (std::is_signed_v<Integer>)
            return signedText(static_cast<long long>(value));
        else
            return unsignedText(static_cast<unsigned long long>(value));
    }
    static std::string signedText(long long value);
    static std::string unsignedText(unsigned long long value);

    [[nodiscard]] const std::string& text() const;
    [[nodiscard]] const Array& elements() const;
    [[nodiscard]] const Object& members() const;
    Object& mutableMembers();

    void write(std::string& output, int indent, bool sortKeys, bool asciiOnly, int level) const;

    friend class JSONParser;

    Kind kind_ = Kind::null;
    bool bool_ = false;
    // The text of a number or string, the elements of an array or the pairs of an object; shared
    // between copies until one of them changes.
    std::shared_ptr<Storage> storage_;
};

// Reads a number text as binary64 the way the system reads every number: the whole text must be one
// decimal floating literal (optional sign, digits with an optional point, optional exponent) or one of
// the words inf, infinity, nan in any case after an optional sign. Overflow reads as infinity and
// underflow as zero.
[[nodiscard]] std::optional<double> readNumberText(std::string_view text);

}  // namespace rirazovar
