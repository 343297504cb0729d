#include "engine/print/pdf_preflight.h"

// qpdf's headers ask which step of its move away from its own smart pointer the code is ready for;
// this file uses std::shared_ptr only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/core/rounding.h"
#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"
#include "engine/print/page_geometry.h"
#include "engine/project/poster_tables.h"

namespace rirazovar::PrinterPDF {

namespace {

constexpr std::string_view unreadable = "unreadable";
constexpr std::string_view unreadableImage = "unreadable image";

// The largest file the print shop takes in one upload, in bytes.
constexpr std::uint64_t transferLimit = 2'000'000'000;
// How far from the end of the file the trailer with the document identifier must begin.
constexpr std::size_t trailerWindow = 400;
// Box edges and mark ends nearer than this, in points, are the same.
constexpr double tolerance = 0.001;
// Crop marks keep this far, in points, from the edge of the sheet.
constexpr double sheetMargin = 0.5;
constexpr double ppi = 300;

// Everything a printer PDF's page paints with: the bleed's fill, the placed strips and the crop marks'
// strokes in the registration colour.
constexpr std::array<std::string_view, 13> paintingOperators{"q", "Q",  "k",   "re", "f", "cm", "Do",
                                                             "w", "CS", "SCN", "m",  "l", "S"};

// The failure of a rule, named by its label (which is never translated).
[[noreturn]] void refuse(std::string_view label)
{
    throw EngineError(localized("PDF preflight failed: %@", {std::string(label)}));
}

// ---- the file ---------------------------------------------------------------------------------------

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Up to `count` bytes from `offset`; fewer only where the file ends.
std::string readAt(int descriptor, std::uint64_t offset, std::size_t count, const std::filesystem::path& path)
{
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t read = ::pread(descriptor, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throw fileSystemError("cannot read the file", path, errno);
        if (read == 0)
            break;
        done += static_cast<std::size_t>(read);
    }
    bytes.resize(done);
    return bytes;
}

// ---- objects as the reader gives them ---------------------------------------------------------------
// Each looks at the type before it asks for a value: the reader records a value asked of the wrong type
// as damage to the file.

QPDFObjectHandle member(QPDFObjectHandle dictionary, const std::string& key)
{
    return dictionary.isDictionary() ? dictionary.getKey(key) : QPDFObjectHandle::newNull();
}

// True when the dictionary holds any of the keys (a key whose value is null counts as absent).
bool hasAny(QPDFObjectHandle dictionary, std::initializer_list<const char*> keys)
{
    return dictionary.isDictionary() &&
           std::any_of(keys.begin(), keys.end(), [&](const char* key) { return dictionary.hasKey(key); });
}

// A string object as text: UTF-16 with its byte-order mark, or PDFDocEncoding.
std::optional<std::string> text(QPDFObjectHandle object)
{
    if (!object.isString())
        return std::nullopt;
    return object.getUTF8Value();
}

bool isName(QPDFObjectHandle object, std::string_view name)
{
    return object.isName() && object.getName() == name;
}

std::optional<long long> integer(QPDFObjectHandle object)
{
    if (!object.isInteger())
        return std::nullopt;
    return object.getIntValue();
}

struct Edges {
    double left = 0, bottom = 0, right = 0, top = 0;
};

// A box as its four edges, whichever corners the array names; none for anything but four numbers.
std::optional<Edges> edges(QPDFObjectHandle box)
{
    if (!box.isRectangle())
        return std::nullopt;
    const auto rectangle = box.getArrayAsRectangle();
    return Edges{std::min(rectangle.llx, rectangle.urx), std::min(rectangle.lly, rectangle.ury),
                 std::max(rectangle.llx, rectangle.urx), std::max(rectangle.lly, rectangle.ury)};
}

bool matches(const std::optional<Edges>& box, const Rectangle& expected)
{
    return box && std::fabs(box->left - expected.x) < tolerance && std::fabs(box->bottom - expected.y) < tolerance &&
           std::fabs(box->right - (expected.x + expected.width)) < tolerance &&
           std::fabs(box->top - (expected.y + expected.height)) < tolerance;
}

// ---- stream data ------------------------------------------------------------------------------------

// Thrown by the strip's pixels at the first byte beyond the expected length. The reader takes it as a
// failure of the decoding and stops; the pixels know why.
class EnoughRead : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "enough read"; }
};

// Hands a stream's decoded bytes to a function, piece by piece. It never stops the decoding: the
// reader notes a stream cut short as damage.
class DecodedBytes final : public Pipeline {
public:
    explicit DecodedBytes(std::function<void(std::span<const std::uint8_t>)> take)
        : Pipeline("decoded bytes", nullptr), take_(std::move(take))
    {
    }

    void write(const unsigned char* data, std::size_t length) override { take_({data, length}); }
    void finish() override {}

private:
    std::function<void(std::span<const std::uint8_t>)> take_;
};

// Pipes a stream's data with every filter undone; false when the reader cannot undo one of them or
// the data are broken. The reader's own note about a failed decoding is left
// out: the caller reports the failure itself, and the reader's notes count as damage to the file.
bool decode(QPDFObjectHandle stream, Pipeline& sink)
{
    bool filtered = false;
    const bool piped = stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized, true, false);
    return piped && filtered;
}

// The pixels of one image strip as they come out of the inflater: the horizontal predictor undone row
// by row (each byte after a row's first pixel plus the same colour of the pixel before it, modulo 256)
// and the ink of every pixel summed. One row is held at a time. Bytes are counted, and the first byte
// beyond the expected length stops the decoding.
//
// The reader could undo the predictor itself, but it pads a short last row with zeros, so a strip a
// few bytes short would come out whole; and it works bit by bit, many times slower than inflating.
class StripPixels final : public Pipeline {
public:
    StripPixels(std::size_t rowBytes, std::uint64_t expected)
        : Pipeline("strip pixels", nullptr), row_(rowBytes), expected_(expected)
    {
    }

    void write(const unsigned char* data, std::size_t length) override
    {
        if (tooLong_)
            return;
        if (length > expected_ - received_) {
            tooLong_ = true;
            throw EnoughRead();
        }
        received_ += length;
        while (length > 0) {
            const std::size_t piece = std::min(length, row_.size() - filled_);
            std::copy_n(data, piece, row_.data() + filled_);
            filled_ += piece;
            data += piece;
            length -= piece;
            if (filled_ == row_.size()) {
                scanRow();
                filled_ = 0;
            }
        }
    }
    // A last row left incomplete makes the length wrong, and the strip fails for it.
    void finish() override {}

    [[nodiscard]] bool tooLong() const { return tooLong_; }
    [[nodiscard]] std::uint64_t received() const { return received_; }
    // The largest sum of the four ink values of one pixel in the rows seen.
    [[nodiscard]] int maximumInk() const { return maximumInk_; }

private:
    // Each colour of a pixel is its byte plus the same colour of the pixel before it, modulo 256: four
    // running sums, one pass over the row.
    void scanRow()
    {
        const std::uint8_t* bytes = row_.data();
        std::uint8_t c = 0, m = 0, y = 0, k = 0;
        int maximum = maximumInk_;
        for (std::size_t i = 0; i + 3 < row_.size(); i += 4) {
            c = static_cast<std::uint8_t>(c + bytes[i]);
            m = static_cast<std::uint8_t>(m + bytes[i + 1]);
            y = static_cast<std::uint8_t>(y + bytes[i + 2]);
            k = static_cast<std::uint8_t>(k + bytes[i + 3]);
            maximum = std::max(maximum, c + m + y + k);
        }
        maximumInk_ = maximum;
    }

    std::vector<std::uint8_t> row_;
    std::size_t filled_ = 0;
    std::uint64_t expected_ = 0;
    std::uint64_t received_ = 0;
    bool tooLong_ = false;
    int maximumInk_ = 0;
};

// ---- the content stream -----------------------------------------------------------------------------

// The content split at spaces and line feeds only, empty pieces dropped: a carriage return or a tab
// stays inside its token.
std::vector<std::string_view> tokens(std::string_view content)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= content.size(); ++i) {
        if (i == content.size() || content[i] == ' ' || content[i] == '\n') {
            if (i > start)
                result.push_back(content.substr(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

bool startsWithLetter(std::string_view token)
{
    std::size_t index = 0;
    return !token.empty() && u_isUAlphabetic(static_cast<UChar32>(UTF8::decode(token, index)));
}

bool isPaintingOperator(std::string_view token)
{
    return std::find(paintingOperators.begin(), paintingOperators.end(), token) != paintingOperators.end();
}

struct Segment {
    double x0, y0, x1, y1;
};

// ---- the run ----------------------------------------------------------------------------------------

class Preflight {
public:
    Preflight(const std::filesystem::path& path, std::string_view paper, std::span<const std::uint8_t> profile,
              bool portrait);

    JSON run();

private:
    void checkVersion();
    void open();
    void checkPages();
    void checkIdentification();
    void checkOutputIntent();
    void checkPage();
    void checkImages();
    void scanImage(const std::string& name, QPDFObjectHandle stream);
    void readContent();
    void checkContent();
    void checkMarks();
    void checkPaintedStrips();
    void checkInk();
    void checkSize();
    [[nodiscard]] JSON report() const;

    // True once the reader has had to patch anything up (an object that is not where the
    // cross-reference table says, a stream longer than its length): the file is no longer read as it
    // stands.
    [[nodiscard]] bool damaged() const { return pdf_.anyWarnings(); }
    // The failure of the rule with this label, unless the file was found damaged on the way.
    [[noreturn]] void fail(std::string_view label) const;
    [[noreturn]] void fail() const { fail(label_); }
    void require(bool holds) const
    {
        if (!holds || damaged())
            fail();
    }

    std::filesystem::path path_;
    std::string paper_;
    std::span<const std::uint8_t> profile_;
    bool portrait_ = true;

    File file_;  // outlives the reader, which reads through it
    std::uint64_t size_ = 0;
    std::string head_;  // the first eight bytes
    std::string tail_;  // the last bytes, where the trailer is

    QPDF pdf_;
    std::string_view label_;  // of the rule being checked
    QPDFObjectHandle info_, catalog_, page_, resources_;
    Edges media_, bleed_, trim_;
    Engine::Size pixels_;
    std::vector<std::string> imageNames_;
    std::int64_t heights_ = 0;
    std::int64_t maximumInk_ = 0;
    std::string content_;
    std::vector<std::string_view> tokens_;
};

Preflight::Preflight(const std::filesystem::path& path, std::string_view paper, std::span<const std::uint8_t> profile,
                     bool portrait)
    : path_(path), paper_(paper), profile_(profile), portrait_(portrait)
{
    // One open file serves the first and last bytes, the size and the reader, so all of them see the
    // same file even if the path is replaced meanwhile.
    file_.reset(std::fopen(path.c_str(), "rbe"));
    if (!file_)
        throw fileSystemError("cannot open the file", path, errno);
    const int descriptor = ::fileno(file_.get());
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        throw fileSystemError("cannot read the file", path, errno);
    if (S_ISDIR(status.st_mode))
        throw fileSystemError("cannot read the file", path, EISDIR);
    size_ = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    head_ = readAt(descriptor, 0, 8, path);
    const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(size_, trailerWindow));
    tail_ = readAt(descriptor, size_ - tail, tail, path);
}

void Preflight::fail(std::string_view label) const
{
    refuse(damaged() ? unreadable : label);
}

JSON Preflight::run()
{
    try {
        checkVersion();
        open();
        checkPages();
        checkIdentification();
        checkOutputIntent();
        checkPage();
        checkImages();
        readContent();
        checkContent();
        checkMarks();
        checkPaintedStrips();
        checkInk();
        checkSize();
    } catch (const EngineError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // The reader gave up on something in the file while a rule was reading it.
        fail();
    }
    return report();
}

void Preflight::checkVersion()
{
    label_ = "PDF version";
    require(head_ == "%PDF-1.3");
}

void Preflight::open()
{
    label_ = unreadable;
    pdf_.setSuppressWarnings(true);
    // A reader that rebuilds a broken cross-reference table would let a damaged file pass.
    pdf_.setAttemptRecovery(false);
    try {
        pdf_.processFile(path_.c_str(), file_.get(), false);
    } catch (const QPDFExc& error) {
        // An encrypted file opens only with its password; it is refused for the encryption.
        if (error.getErrorCode() == qpdf_e_password)
            fail("single unencrypted page");
        throw;
    }
    catalog_ = pdf_.getRoot();
    info_ = member(pdf_.getTrailer(), "/Info");
    require(true);
}

void Preflight::checkPages()
{
    label_ = "single unencrypted page";
    const std::vector<QPDFObjectHandle>& pages = pdf_.getAllPages();
    // The reader mends a page tree it cannot take as it is, such as one whose page is no dictionary:
    // there is no page to check.
    if (damaged())
        refuse(label_);
    require(!pdf_.isEncrypted() && pages.size() == 1);
    page_ = pages.front();
}

void Preflight::checkIdentification()
{
    label_ = "PDF/X version";
    require(text(member(info_, "/GTS_PDFXVersion")) == "PDF/X-1:2001");
    label_ = "PDF/X conformance";
    require(text(member(info_, "/GTS_PDFXConformance")) == "PDF/X-1a:2001");
    label_ = "trapping flag";
    require(isName(member(info_, "/Trapped"), "/False"));
    label_ = "document identifier";
    std::string trailer;
    UTF8::appendRepaired(tail_, trailer);
    require(trailer.find("/ID [") != std::string::npos);
}

void Preflight::checkOutputIntent()
{
    label_ = "output intent";
    QPDFObjectHandle intents = member(catalog_, "/OutputIntents");
    require(intents.isArray() && intents.getArrayNItems() == 1);

    label_ = "FOGRA39 output intent";
    QPDFObjectHandle intent = intents.getArrayItem(0);
    require(intent.isDictionary() && isName(member(intent, "/S"), "/GTS_PDFX") &&
            text(member(intent, "/OutputConditionIdentifier")) == "FOGRA39");

    label_ = "unmodified CMYK profile";
    QPDFObjectHandle profile = member(intent, "/DestOutputProfile");
    require(profile.isStream() && integer(member(profile.getDict(), "/N")) == 4);
    // Compared piece by piece as it is inflated, never held whole.
    std::size_t matched = 0;
    bool same = true;
    DecodedBytes comparison([&](std::span<const std::uint8_t> piece) {
        same = same && piece.size() <= profile_.size() - matched &&
               std::equal(piece.begin(), piece.end(), profile_.begin() + static_cast<std::ptrdiff_t>(matched));
        if (same)
            matched += piece.size();
    });
    require(decode(profile, comparison) && same && matched == profile_.size());
}

void Preflight::checkPage()
{
    label_ = "page boxes / 3 mm bleed / crop-mark margin";
    const auto geometry = PrinterPDF::geometry(paper_, portrait_);
    if (!geometry)
        fail();
    // The boxes with the fallbacks a PDF reader applies: the media box from the page or the nearest
    // page tree node above it, bleed and trim from the crop box, the crop box from the media box.
    QPDFPageObjectHelper page(page_);
    const auto media = edges(page.getMediaBox()), bleed = edges(page.getBleedBox()), trim = edges(page.getTrimBox());
    require(matches(media, geometry->media) && matches(bleed, geometry->bleed) && matches(trim, geometry->trim));
    media_ = *media;
    bleed_ = *bleed;
    trim_ = *trim;

    label_ = "fonts/transparency/resources";
    resources_ = member(page_, "/Resources");
    require(resources_.isDictionary() && !hasAny(resources_, {"/Font", "/ExtGState", "/Pattern", "/Shading"}));
    label_ = "interactive or transparent page";
    require(!hasAny(page_, {"/Annots", "/Group", "/AA"}));
    label_ = "interactive catalog";
    require(!hasAny(catalog_, {"/AcroForm", "/OpenAction", "/AA"}));
}

void Preflight::checkImages()
{
    pixels_ = Engine::paperPixels(paper_, ppi, portrait_);
    // Every stream of the page's XObject dictionary is an image strip. A page without the dictionary
    // has no strips, and fails for the missing height.
    std::vector<std::pair<std::string, QPDFObjectHandle>> images;
    QPDFObjectHandle xobjects = member(resources_, "/XObject");
    if (xobjects.isDictionary()) {
        for (const std::string& key : xobjects.getKeys()) {
            QPDFObjectHandle value = xobjects.getKey(key);
            if (value.isStream())
                images.emplace_back(key.substr(1), value);  // the name without its slash
        }
    }
    for (const auto& [name, stream] : images)
        scanImage(name, stream);

    label_ = "300 ppi image height";
    require(heights_ == pixels_.height);
}

void Preflight::scanImage(const std::string& name, QPDFObjectHandle stream)
{
    imageNames_.push_back(name);
    QPDFObjectHandle image = stream.getDict();

    label_ = "CMYK-only images";
    require(isName(member(image, "/Subtype"), "/Image") && isName(member(image, "/ColorSpace"), "/DeviceCMYK"));
    label_ = "lossless eight-bit images";
    require(integer(member(image, "/BitsPerComponent")) == 8 && isName(member(image, "/Filter"), "/FlateDecode"));
    label_ = "self-contained opaque image";
    require(!hasAny(image, {"/SMask", "/Mask", "/OPI", "/Alternates"}));
    label_ = "300 ppi image width";
    const std::int64_t width = integer(member(image, "/Width")).value_or(0);
    require(width == pixels_.width);
    label_ = "image predictor";
    QPDFObjectHandle parameters = member(image, "/DecodeParms");
    require(parameters.isDictionary() && integer(member(parameters, "/Predictor")).value_or(0) == 2 &&
            integer(member(parameters, "/Colors")).value_or(0) == 4 &&
            integer(member(parameters, "/Columns")).value_or(0) == width);

    label_ = "image data length";
    const std::int64_t height = integer(member(image, "/Height")).value_or(0);
    std::int64_t expected = 0;
    if (height < 0 || __builtin_mul_overflow(width, height, &expected) ||
        __builtin_mul_overflow(expected, 4, &expected))
        fail();
    // The predictor is undone here for samples of 8 bits, the only size a CMYK strip of 8 bits has.
    QPDFObjectHandle sampleBits = member(parameters, "/BitsPerComponent");
    if (!sampleBits.isNull() && integer(sampleBits) != 8)
        fail(unreadableImage);
    StripPixels pixels(static_cast<std::size_t>(width) * 4, static_cast<std::uint64_t>(expected));
    Pl_Flate inflater("strip inflater", &pixels, Pl_Flate::a_inflate);
    bool filtered = false;
    // The stream's data as stored, through the reader's inflater into the pixels.
    const bool piped = stream.pipeStreamData(&inflater, &filtered, 0, qpdf_dl_none, true, false);
    if (pixels.tooLong())
        fail();
    if (!piped)
        fail(unreadableImage);
    require(pixels.received() == static_cast<std::uint64_t>(expected));
    maximumInk_ = std::max<std::int64_t>(maximumInk_, pixels.maximumInk());
    heights_ += height;
}

void Preflight::readContent()
{
    label_ = "unexpected painting operators";
    // One content stream; nothing when it is missing, an array or cannot be decoded.
    QPDFObjectHandle contents = member(page_, "/Contents");
    if (contents.isStream()) {
        std::string decoded;
        DecodedBytes collect([&](std::span<const std::uint8_t> piece) {
            decoded.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        });
        if (decode(contents, collect))
            UTF8::appendRepaired(decoded, content_);
    }
    tokens_ = tokens(content_);
}

void Preflight::checkContent()
{
    label_ = "unexpected painting operators";
    require(std::all_of(tokens_.begin(), tokens_.end(),
                        [](std::string_view token) { return !startsWithLetter(token) || isPaintingOperator(token); }));

    label_ = "registration colour space";
    QPDFObjectHandle spaces = member(resources_, "/ColorSpace");
    require(spaces.isDictionary() && spaces.getKeys().size() == 1 && member(spaces, "/Reg").isArray());
    QPDFObjectHandle registration = member(spaces, "/Reg");
    require(registration.getArrayNItems() == 4 && isName(registration.getArrayItem(0), "/Separation") &&
            isName(registration.getArrayItem(1), "/All") && isName(registration.getArrayItem(2), "/DeviceCMYK"));
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (tokens_[i] == "CS")
            require(i > 0 && tokens_[i - 1] == "/Reg");
        else if (tokens_[i] == "SCN")
            require(i > 0 && tokens_[i - 1] == "1");
    }
}

void Preflight::checkMarks()
{
    label_ = "eight crop marks";
    // A mark is "x0 y0 m x1 y1 l S"; any other m is passed over.
    std::vector<Segment> segments;
    for (std::size_t i = 0; i + 4 < tokens_.size(); ++i) {
        if (tokens_[i] != "m")
            continue;
        if (i < 2)
            fail();  // no room for the point it moves to
        const auto x0 = readNumberText(tokens_[i - 2]), y0 = readNumberText(tokens_[i - 1]);
        const auto x1 = readNumberText(tokens_[i + 1]), y1 = readNumberText(tokens_[i + 2]);
        if (x0 && y0 && x1 && y1 && tokens_[i + 3] == "l" && tokens_[i + 4] == "S")
            segments.push_back({*x0, *y0, *x1, *y1});
    }
    const auto count = [&](auto predicate) { return std::count_if(tokens_.begin(), tokens_.end(), predicate); };
    require(segments.size() == 8 && count([](std::string_view t) { return t == "S"; }) == 8 &&
            count([](std::string_view t) { return t == "CS" || t == "SCN"; }) == 2);

    label_ = "crop marks outside the bleed";
    for (const Segment& segment : segments) {
        const double left = std::min(segment.x0, segment.x1), bottom = std::min(segment.y0, segment.y1);
        const double width = std::fabs(segment.x1 - segment.x0), height = std::fabs(segment.y1 - segment.y0);
        const double right = left + width, top = bottom + height;
        const bool onTrimLine =
            (width < tolerance &&
             (std::fabs(left - trim_.left) < tolerance || std::fabs(left - trim_.right) < tolerance)) ||
            (height < tolerance &&
             (std::fabs(bottom - trim_.bottom) < tolerance || std::fabs(bottom - trim_.top) < tolerance));
        // Touching the bleed box is allowed.
        const bool outsideBleed =
            right <= bleed_.left || left >= bleed_.right || top <= bleed_.bottom || bottom >= bleed_.top;
        const bool onSheet = left >= media_.left + sheetMargin && bottom >= media_.bottom + sheetMargin &&
                             right <= media_.right - sheetMargin && top <= media_.top - sheetMargin;
        require(onTrimLine && outsideBleed && onSheet);
    }
}

void Preflight::checkPaintedStrips()
{
    label_ = "each strip painted once";
    // The name before each Do, without its slash.
    std::vector<std::string> painted;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (tokens_[i] != "Do")
            continue;
        if (i == 0)
            fail();  // paints nothing by name
        const std::string_view name = tokens_[i - 1];
        painted.emplace_back(name.substr(UnicodeText::leadingCharacters(name, 1).size()));
    }
    const std::set<std::string> paintedSet(painted.begin(), painted.end());
    const std::set<std::string> imageSet(imageNames_.begin(), imageNames_.end());
    require(painted.size() == imageNames_.size() && paintedSet == imageSet);
}

void Preflight::checkInk()
{
    label_ = "280% total ink coverage";
    // The bleed's fill colour counts as a pixel: the four numbers before the first k (anything that is
    // no number left out), in 8-bit ink.
    const auto k = std::find(tokens_.begin(), tokens_.end(), "k");
    if (k != tokens_.end()) {
        if (k - tokens_.begin() < 4)
            fail();  // no room for four values
        double sum = 0;
        for (auto value = k - 4; value != k; ++value)
            if (const auto number = readNumberText(*value))
                sum += *number;
        const double fill = std::nearbyint(sum * 255);
        if (!std::isfinite(fill))
            fail();
        if (fill > static_cast<double>(maximumInk_)) {
            if (fill > static_cast<double>(inkLimit))
                fail();
            maximumInk_ = static_cast<std::int64_t>(fill);
        }
    }
    require(maximumInk_ <= inkLimit);
}

void Preflight::checkSize()
{
    label_ = "2 GB transfer limit";
    require(size_ <= transferLimit);
}

JSON Preflight::report() const
{
    const auto millimetres = Engine::paperMillimetres(paper_, portrait_).value();
    const std::int64_t width = std::lround(millimetres.width), height = std::lround(millimetres.height);
    // The trim grown by the bleed, or by the slug, on both sides.
    const auto around = [&](double marginMM) {
        const std::int64_t margin = std::lround(2 * marginMM);
        return JSON::array({width + margin, height + margin});
    };
    return JSON::object({
        {"passed", true},
        {"validation", "built-in structural and pixel preflight"},
        {"maximum_ink_percent", PhotoMath::rounded(static_cast<double>(maximumInk_) / 255.0 * 100.0, 3)},
        {"image_strips", static_cast<std::int64_t>(imageNames_.size())},
        {"trim_mm", around(0)},
        {"bleed_mm", std::lround(bleedMM)},
        {"bleed_box_mm", around(bleedMM)},
        {"page_mm", around(slugMM)},
        {"dpi", 300},
        {"color_profile", profileDescription},
        {"pdf_standard", "PDF/X-1a:2001"},
        {"text", "flattened into 300 ppi artwork; no font dependencies"},
        {"crop_marks", true},
        {"crop_marks_spec", marksSpec()},
    });
}

}  // namespace

JSON validate(const std::filesystem::path& path, std::string_view paper, std::span<const std::uint8_t> profile,
              bool portrait)
{
    Preflight preflight(path, paper, profile, portrait);
    return preflight.run();
}

}  // namespace rirazovar::PrinterPDF
