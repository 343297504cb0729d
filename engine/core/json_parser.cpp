// Reading JSON text. Beyond standard JSON the reader takes the words Infinity, -Infinity and NaN, a
// wider number syntax (+1, 01, .5, 5.), and keeps every number's text exactly as written. One grammar
// serves both reading a document into a value and scanning it without building one.
#include <cstring>

#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/core/json_scan.h"
#include "engine/core/utf8.h"

namespace rirazovar {

class JSONParser {
public:
    // A parser that builds the document.
    explicit JSONParser(std::string_view input)
        : input_(input), arrayScratch_(maximumDepth), objectScratch_(maximumDepth)
    {
    }
    // A parser that only checks the document and shows each string to the visitor: every value it
    // returns is null, and nothing but the one string being decoded is held.
    JSONParser(std::string_view input, const JSONStringVisitor& visitor) : input_(input), visitor_(&visitor) {}

    JSON parseDocument()
    {
        JSON value = parseValue();
        skipWhiteSpace();
        if (index_ != input_.size())
            fail(index_, "trailing data");
        return value;
    }

private:
    static constexpr int maximumDepth = 128;

    [[noreturn]] void fail(std::size_t offset, const char* reason) const
    {
        throw JSONParseError(static_cast<std::int64_t>(offset), reason);
    }

    bool building() const { return visitor_ == nullptr; }
    bool atEnd() const { return index_ >= input_.size(); }
    char peek() const { return input_[index_]; }

    void skipWhiteSpace()
    {
        while (index_ < input_.size()) {
            const char c = input_[index_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                return;
            ++index_;
        }
    }

    void expectLiteral(std::string_view literal, std::size_t at, const char* reason)
    {
        if (input_.substr(at, literal.size()) != literal)
            fail(at, reason);
        index_ = at + literal.size();
    }

    JSON parseValue()
    {
        skipWhiteSpace();
        if (atEnd())
            fail(index_, "unexpected end");
        switch (peek()) {
        case '"': return stringValue();
        case '[':
        case '{': {
            if (++depth_ > maximumDepth)
                fail(index_, "nested too deeply");
            JSON value = peek() == '[' ? parseArray() : parseObject();
            --depth_;
            return value;
        }
        case 't': expectLiteral("true", index_, "expected true"); return JSON(true);
        case 'f': expectLiteral("false", index_, "expected false"); return JSON(false);
        case 'n': expectLiteral("null", index_, "expected null"); return JSON();
        case 'I': expectLiteral("Infinity", index_, "expected Infinity"); return numberValue("Infinity");
        case 'N': expectLiteral("NaN", index_, "expected NaN"); return numberValue("NaN");
        default: return parseNumber();
        }
    }

    JSON parseNumber()
    {
        const std::size_t start = index_;
        if (peek() == '-' && index_ + 1 < input_.size() && input_[index_ + 1] == 'I') {
            expectLiteral("Infinity", start + 1, "expected Infinity");
            return numberValue("-Infinity");
        }
        while (index_ < input_.size()) {
            const char c = input_[index_];
            if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
                break;
            ++index_;
        }
        const std::string_view text = input_.substr(start, index_ - start);
        if (text.empty() || !readNumberText(text))
            fail(start, "invalid number");
        return numberValue(text);
    }

    JSON numberValue(std::string_view text) const
    {
        return building() ? JSON(std::string(text), JSON::Kind::number) : JSON();
    }

    // The string that starts at the current quote: a value when building, else shown to the visitor.
    JSON stringValue()
    {
        if (building()) {
            std::string text;
            parseString(text);
            return JSON(std::move(text), JSON::Kind::string);
        }
        visitString(false);
        return JSON();
    }

    void visitString(bool key)
    {
        const std::size_t start = index_;
        decoded_.clear();
        parseString(decoded_);
        (*visitor_)(JSONString{start, index_ - start, decoded_, key});
    }

    // Appends the string that starts at the current quote, decoded, to result.
    void parseString(std::string& result)
    {
        ++index_;  // the opening quote
        for (;;) {
            // The next quote or backslash; the bytes before it are taken whole, repaired where broken.
            const char* begin = input_.data() + index_;
            const std::size_t remaining = input_.size() - index_;
            std::size_t run = 0;
            while (run < remaining && begin[run] != '"' && begin[run] != '\\')
                ++run;
            if (run == remaining)
                fail(input_.size(), "unterminated string");
            const std::string_view chunk(begin, run);
            if (UTF8::isASCII(chunk))
                result.append(chunk);
            else
                UTF8::appendRepaired(chunk, result);
            index_ += run;

            if (peek() == '"') {
                ++index_;
                return;
            }
            const std::size_t backslash = index_;
            if (backslash + 1 >= input_.size())
                fail(input_.size(), "unterminated string");
            const char letter = input_[backslash + 1];
            index_ = backslash + 2;
            switch (letter) {
            case '"': result += '"'; break;
            case '\\': result += '\\'; break;
            case '/': result += '/'; break;
            case 'b': result += '\b'; break;
            case 'f': result += '\f'; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 't': result += '\t'; break;
            case 'u': appendUnicodeEscape(result); break;
            default: fail(index_, "invalid escape");
            }
        }
    }

    // Four characters read as one unsigned hexadecimal number. A leading "+" is a sign and counts as
    // one of the four; a leading "-" is taken only when the value is zero.
    std::uint32_t readCodeUnit()
    {
        const std::size_t at = index_;
        if (input_.size() - index_ < 4)
            fail(at, "invalid \\u escape");
        std::string_view digits = input_.substr(index_, 4);
        bool negative = false;
        if (digits[0] == '+' || digits[0] == '-') {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        }
        std::uint32_t value = 0;
        for (const char c : digits) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                fail(at, "invalid \\u escape");
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        if (negative && value != 0)
            fail(at, "invalid \\u escape");
        index_ += 4;
        return value;
    }

    static bool isHighSurrogate(std::uint32_t v) { return v >= 0xD800 && v <= 0xDBFF; }
    static bool isLowSurrogate(std::uint32_t v) { return v >= 0xDC00 && v <= 0xDFFF; }

    void appendUnicodeEscape(std::string& result)
    {
        std::uint32_t unit = readCodeUnit();
        // A high surrogate pairs with a directly following low-surrogate escape. When the following
        // escape holds anything else, the high surrogate alone becomes U+FFFD and the second unit is
        // taken on its own terms (it may itself start a pair).
        while (isHighSurrogate(unit) && input_.size() - index_ >= 6 && input_[index_] == '\\' && input_[index_ + 1] == 'u') {
            index_ += 2;
            const std::uint32_t next = readCodeUnit();
            if (isLowSurrogate(next)) {
                UTF8::appendScalar(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), result);
                return;
            }
            UTF8::appendScalar(UTF8::replacement, result);
            unit = next;
        }
        UTF8::appendScalar(isHighSurrogate(unit) || isLowSurrogate(unit) ? UTF8::replacement : unit, result);
    }

    // Elements and members collect in one scratch list per depth, reused from container to container, so
    // each container is allocated once at its final size.
    template <typename List>
    static List takeExact(List& scratch)
    {
        List exact(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()));
        scratch.clear();
        return exact;
    }

    JSON parseArray()
    {
        ++index_;
        skipWhiteSpace();
        if (!atEnd() && peek() == ']') {
            ++index_;
            return building() ? JSON(JSON::Array()) : JSON();
        }
        JSON::Array* elements = building() ? &arrayScratch_[static_cast<std::size_t>(depth_ - 1)] : nullptr;
        for (;;) {
            JSON value = parseValue();
            if (elements != nullptr)
                elements->push_back(std::move(value));
            skipWhiteSpace();
            if (atEnd())
                fail(input_.size(), "unterminated array");
            if (peek() == ',') {
                ++index_;
                continue;
            }
            if (peek() == ']') {
                ++index_;
                return elements != nullptr ? JSON(takeExact(*elements)) : JSON();
            }
            fail(index_, "expected , or ]");
        }
    }

    JSON parseObject()
    {
        ++index_;
        skipWhiteSpace();
        if (!atEnd() && peek() == '}') {
            ++index_;
            return building() ? JSON(JSON::Object()) : JSON();
        }
        JSON::Object* members = building() ? &objectScratch_[static_cast<std::size_t>(depth_ - 1)] : nullptr;
        for (;;) {
            skipWhiteSpace();
            if (atEnd())
                fail(input_.size(), "expected key");
            if (peek() != '"')
                fail(index_, "expected key");
            std::string key;
            if (members != nullptr)
                parseString(key);
            else
                visitString(true);
            skipWhiteSpace();
            if (atEnd() || peek() != ':')
                fail(index_, "expected :");
            ++index_;
            JSON value = parseValue();
            if (members != nullptr)
                members->emplace_back(std::move(key), std::move(value));
            skipWhiteSpace();
            if (atEnd())
                fail(input_.size(), "unterminated object");
            if (peek() == ',') {
                ++index_;
                continue;
            }
            if (peek() == '}') {
                ++index_;
                return members != nullptr ? JSON(takeExact(*members)) : JSON();
            }
            fail(index_, "expected , or }");
        }
    }

    std::string_view input_;
    std::size_t index_ = 0;
    int depth_ = 0;
    // One list per depth, never resized: a container's list stays put while its children use theirs.
    // Empty when scanning.
    std::vector<JSON::Array> arrayScratch_;
    std::vector<JSON::Object> objectScratch_;
    const JSONStringVisitor* visitor_ = nullptr;
    // The string being shown to the visitor, reused from string to string.
    std::string decoded_;
};

JSON JSON::parse(std::string_view text)
{
    return JSONParser(text).parseDocument();
}

JSON JSON::parse(std::span<const std::uint8_t> bytes)
{
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

JSON JSON::parseFile(const std::filesystem::path& path)
{
    return parse(fileContents(path));
}

void scanJSON(std::string_view text, const JSONStringVisitor& visit)
{
    (void)JSONParser(text, visit).parseDocument();
}

}  // namespace rirazovar
