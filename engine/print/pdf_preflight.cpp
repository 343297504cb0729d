#include "engine/print/pdf_preflight.h"

// qpdf's headers ask which step of its move away from its own smart pointer the code is ready for;
// this file uses std::shared_ptr only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>
#include <unicode/uchar.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// One image strip on its way through the rules of the images: its dictionary is checked and its data
// taken from the reader in order, its data inflated and scanned on any thread, and the verdict given
// in order again, so that the first strip to break a rule is the one named, whichever finished first.
struct StripCheck {
    std::string name;
    std::string_view failure;  // the label of the first rule the strip broke; empty while none
    std::shared_ptr<Buffer> data;  // as stored
    std::size_t rowBytes = 0;
    std::uint64_t expected = 0;  // bytes after inflating
    std::int64_t height = 0;
    int maximumInk = 0;  // the largest sum of the four ink values of one pixel
};

// Each colour of a pixel is its byte plus the same colour of the pixel before it, modulo 256: four
// running sums, one pass over the row. Returns the largest ink of a pixel, at least `maximum`.
int scanRow(const std::uint8_t* bytes, std::size_t length, int maximum)
{
    std::uint8_t c = 0, m = 0, y = 0, k = 0;
    for (std::size_t i = 0; i + 3 < length; i += 4) {
        c = static_cast<std::uint8_t>(c + bytes[i]);
        m = static_cast<std::uint8_t>(m + bytes[i + 1]);
        y = static_cast<std::uint8_t>(y + bytes[i + 2]);
        k = static_cast<std::uint8_t>(k + bytes[i + 3]);
        maximum = std::max(maximum, c + m + y + k);
    }
    return maximum;
}

// Inflates the strip's data with zlib's own inflater, which checks the stream's header and, at its
// end, the Adler-32 of everything inflated, and undoes the predictor and sums the ink row by row.
// Bytes are counted, and the first byte beyond the expected length stops it. Data that do not
// inflate, a wrong checksum and a stream cut before its end fail "unreadable image"; a stream that
// ends short or runs long fails "image data length".
void scanStrip(StripCheck& strip)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::bad_alloc();
    struct Ending {
        z_stream& stream;
        ~Ending() { inflateEnd(&stream); }
    } ending{stream};

    const std::uint8_t* input = strip.data->getBuffer();
    std::size_t inputLeft = strip.data->getSize();
    // A few rows at a time; rows are scanned once whole, and a row cut short stays for the next round.
    const std::size_t rowBytes = std::max<std::size_t>(strip.rowBytes, 1);
    std::vector<std::uint8_t> rows(rowBytes * 8);
    std::size_t filled = 0;
    std::uint64_t received = 0;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            const std::size_t piece = std::min<std::size_t>(inputLeft, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(input);
            stream.avail_in = static_cast<uInt>(piece);
            input += piece;
            inputLeft -= piece;
        }
        // Room for what the strip may still hold and one byte more, which gives a long strip away.
        const std::uint64_t allowed = strip.expected - received + 1;
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(rows.size() - filled, allowed));
        stream.next_out = rows.data() + filled;
        stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t written = room - stream.avail_out;
        received += written;
        if (received > strip.expected) {
            strip.failure = "image data length";
            return;
        }
        filled += written;
        const std::size_t whole = filled / rowBytes * rowBytes;
        for (std::size_t at = 0; at < whole; at += rowBytes)
            strip.maximumInk = scanRow(rows.data() + at, rowBytes, strip.maximumInk);
        std::memmove(rows.data(), rows.data() + whole, filled - whole);
        filled -= whole;

        if (status == Z_STREAM_END)
            break;
        const bool stuck = status == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0;
        if ((status != Z_OK && status != Z_BUF_ERROR) || stuck) {
            strip.failure = unreadableImage;
            return;
        }
    }
    // A last row left incomplete makes the length wrong, and the strip fails for it.
    if (received != strip.expected)
        strip.failure = "image data length";
}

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
    void checkStripDictionary(QPDFObjectHandle stream, StripCheck& strip) const;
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

    // The strips pass through three stages: the reader's part in order on one thread at a time (the
    // reader is not made for several), inflating and scanning on every thread of the arena, a few
    // strips in flight, and the verdict in order. A strip waits in its slot, strip i in slot
    // i mod inFlight; the pipeline lets strip i out before strip i + inFlight comes in.
    const auto inFlight = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()) + 1);
    std::vector<StripCheck> slots(inFlight);
    std::size_t next = 0;
    const auto readStrip = [&](tbb::flow_control& control) -> std::size_t {
        if (next >= images.size()) {
            control.stop();
            return 0;
        }
        const std::size_t index = next++;
        StripCheck& strip = slots[index % inFlight];
        strip = StripCheck{};
        strip.name = images[index].first;
        checkStripDictionary(images[index].second, strip);
        return index;
    };
    const auto scan = [&](std::size_t index) {
        StripCheck& strip = slots[index % inFlight];
        if (strip.failure.empty())
            scanStrip(strip);
        strip.data.reset();
        return index;
    };
    const auto verdict = [&](std::size_t index) {
        StripCheck& strip = slots[index % inFlight];
        imageNames_.push_back(strip.name);
        if (!strip.failure.empty()) {
            label_ = strip.failure;
            refuse(strip.failure);
        }
        maximumInk_ = std::max<std::int64_t>(maximumInk_, strip.maximumInk);
        heights_ += strip.height;
    };
    tbb::parallel_pipeline(inFlight,
                           tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order, readStrip) &
                               tbb::make_filter<std::size_t, std::size_t>(tbb::filter_mode::parallel, scan) &
                               tbb::make_filter<std::size_t, void>(tbb::filter_mode::serial_in_order, verdict));

    label_ = "300 ppi image height";
    require(heights_ == pixels_.height);
}

void Preflight::checkStripDictionary(QPDFObjectHandle stream, StripCheck& strip) const
{
    // The first rule broken, in the order of the rules; "unreadable" once the reader has had to patch
    // up the file on the way. Nothing is thrown here: the verdict comes in the strips' order.
    std::string_view label;
    const auto holds = [&](std::string_view rule, bool holding) {
        label = rule;
        if (!holding || damaged())
            strip.failure = damaged() ? unreadable : rule;
        return strip.failure.empty();
    };
    try {
        QPDFObjectHandle image = stream.getDict();
        if (!holds("CMYK-only images", isName(member(image, "/Subtype"), "/Image") &&
                                           isName(member(image, "/ColorSpace"), "/DeviceCMYK")) ||
            !holds("lossless eight-bit images", integer(member(image, "/BitsPerComponent")) == 8 &&
                                                    isName(member(image, "/Filter"), "/FlateDecode")) ||
            !holds("self-contained opaque image", !hasAny(image, {"/SMask", "/Mask", "/OPI", "/Alternates"})))
            return;
        const std::int64_t width = integer(member(image, "/Width")).value_or(0);
        if (!holds("300 ppi image width", width == pixels_.width))
            return;
        QPDFObjectHandle parameters = member(image, "/DecodeParms");
        if (!holds("image predictor", parameters.isDictionary() &&
                                          integer(member(parameters, "/Predictor")).value_or(0) == 2 &&
                                          integer(member(parameters, "/Colors")).value_or(0) == 4 &&
                                          integer(member(parameters, "/Columns")).value_or(0) == width))
            return;

        const std::int64_t height = integer(member(image, "/Height")).value_or(0);
        std::int64_t expected = 0;
        if (!holds("image data length", height >= 0 && !__builtin_mul_overflow(width, height, &expected) &&
                                            !__builtin_mul_overflow(expected, 4, &expected)))
            return;
        // The predictor is undone here for samples of 8 bits, the only size a CMYK strip of 8 bits has.
        QPDFObjectHandle sampleBits = member(parameters, "/BitsPerComponent");
        if (!sampleBits.isNull() && integer(sampleBits) != 8) {
            strip.failure = damaged() ? unreadable : unreadableImage;
            return;
        }
        strip.data = stream.getRawStreamData();
        if (!holds("image data length", true))
            return;
        strip.rowBytes = static_cast<std::size_t>(width) * 4;
        strip.expected = static_cast<std::uint64_t>(expected);
        strip.height = height;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // The reader gave up on something in the file while a rule was reading it.
        strip.failure = damaged() ? unreadable : label;
    }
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
