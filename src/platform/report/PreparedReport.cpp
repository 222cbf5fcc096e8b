/*
 * Stores a report's finished pages as compact byte records and rebuilds a page from its record
 * when it is asked for. PageList::emplace_back encodes the outgoing last page with encodePage into
 * Store::held and keeps the record's start offset in m_finished. Once the held bytes reach the
 * limit, Store::writeOut appends them to a temporary file. operator[] bounds a record by its own
 * offset and the next one, Store::record fetches the bytes from the file or from memory, and
 * decodePage turns them back into items, putting in the page count once setTotalPages has given
 * it.
 */
#include "platform/report/PreparedReport.h"

#include "platform/errors/Exceptions.h"
#include "platform/os/Folders.h"

#include <QTemporaryFile>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace report {
namespace {

// Finished pages gather in memory up to this size before they are written out.
constexpr qsizetype kHeldRecordBytes = 4 << 20;

// The low three bits hold the ItemKind; each other bit says that an optional part follows the
// item's head in its record.
enum ItemFlag : std::uint8_t {
    KindBits = 0x07,
    HasResource = 0x08,
    CountMark = 0x10, // the text shows the page count
    WideText = 0x20, // the text has characters outside Latin-1, kept as UTF-16
    TableCell = 0x40, // the text is a cell of the report's table
};

// Numbers and texts gathered before they go into a record with one append: byte by byte, the
// encoding took a third of the preparation of a long list.
class Bytes
{
public:
    // Seven bits go into each byte, lowest first, and the high bit marks that more bytes follow.
    // For example, 300 becomes 0xAC then 0x02. A 64-bit value takes at most 10 bytes.
    void number(std::uint64_t value)
    {
        while (value >= 0x80) {
            m_bytes[m_size++] = char(value | 0x80);
            value >>= 7;
        }
        m_bytes[m_size++] = char(value);
    }
    // The float's raw bytes go in, in the host's byte order, and RecordReader::real copies them
    // back the same way.
    void real(float value)
    {
        std::memcpy(m_bytes + m_size, &value, sizeof value);
        m_size += qsizetype(sizeof value);
    }
    void byte(std::uint8_t value) { m_bytes[m_size++] = char(value); }
    // Resets the size, so one Bytes can gather the next head. Nothing checks the buffer's bounds,
    // so it must never hold more than one head between appends.
    void appendTo(QByteArray &out)
    {
        out.append(m_bytes, m_size);
        m_size = 0;
    }

private:
    // An item's head at the most: its flags, style, place and size, resource and text length.
    char m_bytes[1 + 10 + 4 * sizeof(float) + 10 + 10];
    qsizetype m_size = 0;
};

void putNumber(QByteArray &out, std::uint64_t value)
{
    Bytes bytes;
    bytes.number(value);
    bytes.appendTo(out);
}

// A text of Latin-1 characters, one byte each.
void putLatin1(QByteArray &out, QStringView text)
{
    // Grows the array once and stores the low byte of each character. The caller must first have
    // checked the text with isLatin1.
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char *to = out.data() + at;
    for (const QChar c : text)
        *to++ = char(c.unicode());
}

bool isLatin1(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

// A record is the item count, then for each item: its head, its text, the placeholder positions
// when CountMark is set, and the table data when TableCell is set.
void encodePage(const PreparedPage &page, QByteArray &out)
{
    putNumber(out, page.items.size());
    for (const PageItem &item : page.items) {
        const bool wide = !isLatin1(item.text);
        std::uint8_t flags = std::uint8_t(item.kind);
        if (item.resource >= 0)
            flags |= HasResource;
        if (!item.countAt.empty())
            flags |= CountMark;
        if (wide)
            flags |= WideText;
        const bool cell = item.column >= 0;
        if (cell)
            flags |= TableCell;
        Bytes head;
        head.byte(flags);
        head.number(item.style);
        head.real(item.x);
        head.real(item.y);
        head.real(item.width);
        head.real(item.height);
        if (item.resource >= 0)
            head.number(std::uint64_t(item.resource));
        // The length counts UTF-16 units, not bytes, for both encodings; the decoder multiplies by
        // two only for WideText.
        head.number(std::uint64_t(item.text.size()));
        head.appendTo(out);
        if (wide) {
            out.append(reinterpret_cast<const char *>(item.text.utf16()),
                       item.text.size() * qsizetype(sizeof(char16_t)));
        } else {
            putLatin1(out, item.text);
        }
        if (!item.countAt.empty()) {
            putNumber(out, item.countAt.size());
            for (const std::int32_t at : item.countAt)
                putNumber(out, std::uint64_t(at));
        }
        if (cell) {
            // The number is unsigned, so the row is shifted by one. A group's row of -1 is stored
            // as 0, and decodePage subtracts the one again.
            putNumber(out, std::uint64_t(item.row + 1)); // a group's value has no row
            putNumber(out, std::uint64_t(item.column));
            putNumber(out, item.cells.size());
            for (const QString &value : item.cells) {
                putNumber(out, std::uint64_t(value.size()));
                out.append(reinterpret_cast<const char *>(value.utf16()),
                           value.size() * qsizetype(sizeof(char16_t)));
            }
        }
    }
}

// Puts the page count in place of the item's placeholders, last first so that the positions
// recorded before each one stay valid.
void fillCount(PageItem &item, const QString &total)
{
    // For example, "Page 2 of ..." with countAt {10} and total "12" becomes "Page 2 of 12". Going
    // from the back means a total longer than the placeholder never moves a position that has yet
    // to be replaced.
    for (auto at = item.countAt.rbegin(); at != item.countAt.rend(); ++at)
        item.text.replace(*at, kCountPlaceholder.size(), total);
    item.countAt.clear();
}

// Reads a record back; raises err::FileOpenError when it is damaged.
class RecordReader
{
public:
    RecordReader(const QByteArray &record) : m_at(record.constData()), m_end(m_at + record.size())
    {
    }

    // Reads at most 10 bytes (shifts 0 to 63). A number whose last byte still has the continuation
    // bit counts as damage.
    std::uint64_t number()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t byte = std::uint8_t(*take(1));
            value |= std::uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        damaged();
    }
    float real()
    {
        float value;
        std::memcpy(&value, take(sizeof value), sizeof value);
        return value;
    }
    // The count is compared with the bytes left, in 64-bit arithmetic, before the pointer moves,
    // so a damaged length cannot step past the end.
    const char *take(std::uint64_t count)
    {
        if (count > std::uint64_t(m_end - m_at))
            damaged();
        const char *at = m_at;
        m_at += count;
        return at;
    }

    [[noreturn]] static void damaged()
    {
        throw err::FileOpenError(QStringLiteral("A page of the report could not be read back."));
    }

private:
    const char *m_at;
    const char *m_end;
};

// Reads fields in exactly the order encodePage writes them. An empty `total` means the count is
// not known yet, so countAt is kept for a later fill.
PreparedPage decodePage(const QByteArray &record, const QString &total)
{
    RecordReader in(record);
    PreparedPage page;
    page.items.resize(std::size_t(in.number()));
    for (PageItem &item : page.items) {
        const std::uint8_t flags = std::uint8_t(*in.take(1));
        item.kind = ItemKind(flags & KindBits);
        item.style = std::uint32_t(in.number());
        item.x = in.real();
        item.y = in.real();
        item.width = in.real();
        item.height = in.real();
        if (flags & HasResource)
            item.resource = std::int32_t(in.number());
        const std::uint64_t length = in.number();
        if (flags & WideText) {
            const char *chars = in.take(length * sizeof(char16_t));
            item.text.resize(qsizetype(length));
            std::memcpy(item.text.data(), chars, length * sizeof(char16_t));
        } else {
            item.text = QString::fromLatin1(in.take(length), qsizetype(length));
        }
        if (flags & CountMark) {
            item.countAt.resize(std::size_t(in.number()));
            for (std::int32_t &at : item.countAt) {
                at = std::int32_t(in.number());
                // Each placeholder must lie wholly inside the text, so that fillCount's replace
                // stays within it.
                if (at < 0 || at + kCountPlaceholder.size() > item.text.size())
                    in.damaged();
            }
            if (!total.isEmpty())
                fillCount(item, total);
        }
        if (flags & TableCell) {
            const std::uint64_t row = in.number();
            const std::uint64_t column = in.number();
            constexpr auto most = std::uint64_t(std::numeric_limits<std::int32_t>::max());
            if (row > most || column > most)
                in.damaged();
            // Undoes the shift of one made when encoding, giving back -1 for a group's value.
            item.row = std::int32_t(row) - 1;
            item.column = std::int32_t(column);
            const std::uint64_t cells = in.number();
            if (cells > most)
                in.damaged();
            for (std::uint64_t c = 0; c < cells; ++c) {
                const std::uint64_t size = in.number();
                const char *chars = in.take(size * sizeof(char16_t));
                QString value(qsizetype(size), Qt::Uninitialized);
                std::memcpy(value.data(), chars, size * sizeof(char16_t));
                item.cells.push_back(std::move(value));
            }
        }
    }
    return page;
}

} // namespace

// The file's bytes [0, written) followed by `held` form one stream, and the offsets in m_finished
// are positions in it.
struct PageList::Store
{
    QByteArray held; // records not written out, which follow those in the file
    std::unique_ptr<QTemporaryFile> file;
    std::uint64_t written = 0;
    bool cannotWrite = false;

    std::uint64_t end() const { return written + std::uint64_t(held.size()); }

    // Moves the held records to the file; they stay held when the file cannot be written.
    void writeOut()
    {
        // After one failure, every later record stays in memory. The records remain readable,
        // because `held` still follows `written`.
        if (cannotWrite)
            return;
        if (!file) {
            file = std::make_unique<QTemporaryFile>(os::tempDir()
                                                    + QStringLiteral("ReportPages-XXXXXX"));
            if (!file->open()) {
                cannotWrite = true;
                return;
            }
        }
        // If a write is only partial, `written` does not advance and `held` is kept, so the next
        // attempt writes the same bytes again at the same place.
        if (!file->seek(qint64(written)) || file->write(held) != held.size()) {
            cannotWrite = true;
            return;
        }
        written += std::uint64_t(held.size());
        held.clear();
    }

    QByteArray record(std::uint64_t from, std::uint64_t to) const
    {
        // writeOut always moves all of `held`, so `written` falls on a record boundary. A record
        // is therefore either wholly in the file or wholly held.
        if (from >= written)
            return held.mid(qsizetype(from - written), qsizetype(to - from));
        QByteArray bytes;
        if (file->seek(qint64(from)))
            bytes = file->read(qint64(to - from));
        if (bytes.size() != qsizetype(to - from))
            throw err::FileOpenError(QStringLiteral("Cannot read the report's pages from %1. %2")
                                         .arg(file->fileName(), file->errorString()));
        return bytes;
    }
};

PageList::PageList() = default;
PageList::~PageList() = default;

// The moved-from list is left with size 0, since its m_hasLast becomes false.
PageList::PageList(PageList &&other) noexcept
    : m_store(std::move(other.m_store)), m_finished(std::move(other.m_finished)),
      m_last(std::move(other.m_last)), m_hasLast(std::exchange(other.m_hasLast, false)),
      m_total(std::move(other.m_total))
{
    other.m_finished.clear();
}

PageList &PageList::operator=(PageList &&other) noexcept
{
    if (this != &other) {
        m_store = std::move(other.m_store);
        m_finished = std::exchange(other.m_finished, {});
        m_last = std::move(other.m_last);
        m_hasLast = std::exchange(other.m_hasLast, false);
        m_total = std::move(other.m_total);
    }
    return *this;
}

// The index equal to the finished count is the live last page, returned as a copy. A finished page
// ends where the next one starts, or at the store's end if it is the last finished page. Indexes
// are not checked here; at() checks them.
PreparedPage PageList::operator[](std::size_t index) const
{
    if (index == m_finished.size())
        return m_last;
    const std::uint64_t to = index + 1 < m_finished.size() ? m_finished[index + 1] : m_store->end();
    return decodePage(m_store->record(m_finished[index], to), m_total);
}

PreparedPage PageList::at(std::size_t index) const
{
    if (index >= size())
        throw std::out_of_range("PageList::at");
    return (*this)[index];
}

// The first call only marks that a last page exists. Each later call encodes the current last page
// at the store's end. For example, after three calls there are two offsets and size() is 3.
PreparedPage &PageList::emplace_back()
{
    if (m_hasLast) {
        if (!m_store)
            m_store = std::make_unique<Store>();
        m_finished.push_back(m_store->end());
        encodePage(m_last, m_store->held);
        m_last = {};
        // The limit is 4 << 20, that is 4,194,304 bytes.
        if (m_store->held.size() >= kHeldRecordBytes)
            m_store->writeOut();
    }
    m_hasLast = true;
    return m_last;
}

// Finished pages get the total when they are decoded. The live page is never decoded, so its
// placeholders are filled here.
void PageList::setTotalPages(int total)
{
    m_total = QString::number(total);
    for (PageItem &item : m_last.items)
        fillCount(item, m_total);
}

// Capacity is counted rather than size, since capacity is the memory actually taken.
std::size_t PageList::heldBytes() const
{
    return (m_store ? std::size_t(m_store->held.capacity()) : 0)
        + m_finished.capacity() * sizeof(std::uint64_t);
}

// A linear search, so equal styles share one number. Finding one costs time in proportion to the
// number of styles.
std::uint32_t PreparedReport::styleIndex(const TextStyle &style)
{
    for (std::size_t i = 0; i < styles.size(); ++i) {
        if (styles[i] == style)
            return std::uint32_t(i);
    }
    styles.push_back(style);
    return std::uint32_t(styles.size() - 1);
}

TextStyle styleOf(const ReportObject &object)
{
    TextStyle style;
    style.font = object.font;
    style.textColor = object.textColor;
    style.hAlign = object.hAlign;
    style.vAlign = object.vAlign;
    style.wordWrap = object.wordWrap;
    // Stretched objects are not clipped, because their box was measured to fit the text.
    style.clip = !object.stretch;
    style.keepAspect = object.keepAspect;
    style.frame = object.frame;
    style.fill = object.fill;
    return style;
}

} // namespace report
