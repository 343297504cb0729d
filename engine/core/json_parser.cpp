// Reading JSON text. Beyond standard JSON the reader takes the words Infinity, -Infinity and NaN, a
// wider number syntax (+1, 01, .5, 5.), and keeps every number's text exactly as written.
#include <cstring>

#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/core/utf8.h"

namespace rirazovar {

class JSONParser {
public:
    explicit JSONParser(std::string_view input)
        : input_(input), arrayScratch_(maximumDepth), objectScratch_(maximumDepth)
    {
    }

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
        case '"': return JSON(parseString(), JSON::Kind::string);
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
        case 'I': expectLiteral("Infinity", index_, "expected Infinity"); return JSON("Infinity", JSON::Kind::number);
        case 'N': expectLiteral("NaN", index_, "expected NaN"); return JSON("NaN", JSON::Kind::number);
        default: return parseNumber();
        }
    }

    JSON parseNumber()
    {
        const std::size_t start = index_;
        if (peek() == '-' && index_ + 1 < input_.size() && input_[index_ + 1] == 'I') {
            expectLiteral("Infinity", start + 1, "expected Infinity");
            return JSON("-Infinity", JSON::Kind::number);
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
        return JSON(std::string(text), JSON::Kind::number);
    }

    std::string parseString()
    {
        ++index_;  // the opening quote
        std::string result;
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
                return result;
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
        JSON::Array& elements = arrayScratch_[static_cast<std::size_t>(depth_ - 1)];
        skipWhiteSpace();
        if (!atEnd() && peek() == ']') {
            ++index_;
            return JSON(JSON::Array());
        }
        for (;;) {
            elements.push_back(parseValue());
            skipWhiteSpace();
            if (atEnd())
                fail(input_.size(), "unterminated array");
            if (peek() == ',') {
                ++index_;
                continue;
            }
            if (peek() == ']') {
                ++index_;
                return JSON(takeExact(elements));
            }
            fail(index_, "expected , or ]");
        }
    }

    JSON parseObject()
    {
        ++index_;
        JSON::Object& members = objectScratch_[static_cast<std::size_t>(depth_ - 1)];
        skipWhiteSpace();
        if (!atEnd() && peek() == '}') {
            ++index_;
            return JSON(JSON::Object());
        }
        for (;;) {
            skipWhiteSpace();
            if (atEnd())
                fail(input_.size(), "expected key");
            if (peek() != '"')
                fail(index_, "expected key");
            std::string key = parseString();
            skipWhiteSpace();
            if (atEnd() || peek() != ':')
                fail(index_, "expected :");
            ++index_;
            members.emplace_back(std::move(key), parseValue());
            skipWhiteSpace();
            if (atEnd())
                fail(input_.size(), "unterminated object");
            if (peek() == ',') {
                ++index_;
                continue;
            }
            if (peek() == '}') {
                ++index_;
                return JSON(takeExact(members));
            }
            fail(index_, "expected , or }");
        }
    }

    std::string_view input_;
    std::size_t index_ = 0;
    int depth_ = 0;
    // One list per depth, never resized: a container's list stays put while its children use theirs.
    std::vector<JSON::Array> arrayScratch_;
    std::vector<JSON::Object> objectScratch_;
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

}  // namespace rirazovar
