/*
 * Keeps table files on disk in step with the RowStore objects loaded from them. Opening locks the
 * file, reads it whole, decodes each record into a store and becomes that store's backing; from
 * then on store changes reach the file through appended, replaced, deletedMarkChanged, zapped and
 * packed. Tables written in one go are built in memory first and then swapped in together with
 * their memo file. Programs are kept apart by range locks on the table file, and opens inside this
 * program find each other through a registry guarded by a mutex. In shared mode, refresh and
 * lockRecord bring in what others wrote before the store is relied on.
 */
#include "platform/table/local_table.h"

#include "platform/core/atomic_file.h"
#include "platform/core/byte_order.h"
#include "platform/table/table_pair.h"
#include "platform/table/table_paths.h"
#include "platform/table/table_tags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tav {
namespace {

// Bit of the header's table flags that openOnce hands to readTableTags as a yes or no.
constexpr std::uint8_t kTableHasCdx = 0x01;
// Number given when writing or deleting a whole table fails. Operations on an open table return
// false and leave their text in lastError_ instead.
constexpr int kCannotWrite = 1102;

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Takes the error number as an argument, so a caller that makes further system calls first must
// save errno before them.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Moves all `length` bytes at `offset` with pread or pwrite, across short
// transfers and interruptions.
template <class Transfer, class Buffer>
bool transferAll(Transfer transfer, int fd, Buffer buffer, std::int64_t length, std::int64_t offset)
{
    // A transfer may stop early: for 100 bytes at offset 32, a first call that moves 60 leaves 40
    // bytes to go at offset 92. A length of 0 succeeds without a call.
    while (length > 0) {
        const ssize_t n = transfer(fd, buffer, size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A read that returns 0 has met the end of the file, so a range that is only partly there
        // counts as failure, not as a short result.
        if (n <= 0)
            return false;
        buffer += n;
        length -= n;
        offset += n;
    }
    return true;
}

// Fills the whole buffer or fails. The position is passed in, so reads and writes on one
// descriptor do not depend on a shared file position.
bool readAt(int fd, char *buffer, std::int64_t length, std::int64_t offset)
{
    return transferAll(::pread, fd, buffer, length, offset);
}

// After a failure part of the range may already be written, which is why callers order their
// writes so that the record count or free block comes last.
bool writeAt(int fd, const char *buffer, std::int64_t length, std::int64_t offset)
{
    return transferAll(::pwrite, fd, buffer, length, offset);
}

std::int64_t fileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? std::int64_t(st.st_size) : -1;
}

// The size is taken once: bytes added later are left out, and a file that shrinks before the read
// ends makes it fail.
IoResult<QByteArray> readWholeFile(int fd)
{
    const std::int64_t size = fileSize(fd);
    // The failure value -1 is raised to 0 here because the buffer is made before the size is
    // tested.
    QByteArray bytes(qsizetype(std::max<std::int64_t>(size, 0)), Qt::Uninitialized);
    if (size < 0 || !readAt(fd, bytes.data(), size, 0))
        return IoResult<QByteArray>::failure(systemError(errno));
    return bytes;
}

// Opens of table files in this program, to tell error 3 from 1705 and to
// find the store for an open AGAIN.
struct OpenFile {
    // Device and inode identify the file itself, so two paths or links leading to one table are
    // recognized as the same.
    dev_t device;
    ino_t inode;
    // Not owned. The pointer stays valid while the entry exists, because the destructor removes
    // the entry under the mutex.
    LocalTable *table;
};
// Guards the registry. Hold it while following a table pointer from an entry, or the table could
// be destroyed meanwhile.
std::mutex registryMutex;
std::vector<OpenFile> registry;

// Takes registryMutex itself, so it must not be called with that mutex held; the mutex is not
// recursive.
bool openedHere(dev_t device, ino_t inode)
{
    std::lock_guard lock(registryMutex);
    for (const OpenFile &f : registry)
        if (f.device == device && f.inode == inode)
            return true;
    return false;
}

// Closes a descriptor when it goes out of scope unless released.
class FdGuard {
public:
    // Accepts the -1 of a failed open, which lets callers wrap the call directly and test get()
    // afterwards; nothing is closed then.
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice, and the second close could hit a file opened
    // in between.
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to a new owner; the guard keeps -1 and closes nothing.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Holds the append lock while the record count or the memo file's free
// block changes, when others may change them too.
class AppendLock {
public:
    // Callers pass false for `needed` when the table is open exclusively, since nobody else can
    // then move the count or the free block. The descriptor is kept only when the lock was
    // obtained, so the destructor releases nothing it does not hold.
    AppendLock(int fd, bool needed) : fd_(needed ? fd : -1)
    {
        if (fd_ >= 0 && lockRange(fd_, kAppendLockOffset, 1, true, true) != LockOutcome::Locked)
            fd_ = -1;
    }
    ~AppendLock()
    {
        if (fd_ >= 0)
            unlockRange(fd_, kAppendLockOffset, 1);
    }
    AppendLock(const AppendLock &) = delete;
    AppendLock &operator=(const AppendLock &) = delete;

private:
    // Borrowed from the table, not closed here; -1 means there is no lock to release.
    int fd_;
};

// Maps errno to a table error. A missing folder on the way (ENOTDIR) counts as a missing file, and
// whatever is not listed becomes an access error that carries the system's own text.
TableError openError(int error, const QString &path)
{
    if (error == ENOENT || error == ENOTDIR)
        return {table_error::kFileMissing, QStringLiteral("Nem található a(z) %1 fájl.").arg(fileName(path))};
    if (error == EISDIR)
        return {table_error::kNotATable, QStringLiteral("A(z) %1 nem tábla fájl, hanem mappa.").arg(fileName(path))};
    return {table_error::kAccessDenied,
            QStringLiteral("A(z) %1 fájlhoz nincs hozzáférés: %2").arg(fileName(path), systemError(error))};
}

// A refused lock does not tell who holds it; the registry decides whether the message blames
// another window of this program or another program.
TableError busyError(dev_t device, ino_t inode, const QString &path)
{
    if (openedHere(device, inode))
        return {table_error::kFileInUse,
                QStringLiteral("A(z) %1 táblát ez a program egy másik ablakban használja.").arg(fileName(path))};
    return {table_error::kAccessDenied,
            QStringLiteral("A(z) %1 táblát egy másik program foglalja.").arg(fileName(path))};
}

// Fails with 3 or 1705 when the existing table `path` is open somewhere, so
// that it is not replaced or deleted under its users.
TableError checkNotInUse(const QString &path)
{
    // A write lock needs a descriptor open for writing; a file we may only
    // read can still be tested for an exclusive holder with a read lock.
    const QByteArray name = QFile::encodeName(path);
    bool writable = true;
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        writable = false;
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    }
    // A path with no file behind it is free to be written, so ENOENT is success here; removeTable
    // therefore tests for existence itself.
    if (fd < 0)
        return errno == ENOENT ? TableError{} : openError(errno, path);
    FdGuard guard(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return openError(errno, path);
    const LockOutcome outcome = lockRange(fd, kOpenLockOffset, 1, writable);
    // The registry is asked even when the lock was granted: the read lock used for a read-only
    // file does not collide with shared holders, so it alone would miss a shared open in this
    // program.
    if (outcome == LockOutcome::Busy || openedHere(st.st_dev, st.st_ino))
        return busyError(st.st_dev, st.st_ino, path);
    if (outcome == LockOutcome::Failed)
        return openError(errno, path);
    // The guard closes the descriptor on return and the test lock goes with it, so success
    // describes this moment only and reserves nothing.
    return {};
}

// Collects memo data for a table written in one go.
class MemoBuffer final : public dbf::MemoSink {
public:
    // Leaves 512 zero bytes for the header, which finish fills in once the final free block is
    // known. With the default block size of 64 the first datum gets block 512 / 64 = 8, exactly
    // where the buffer ends.
    explicit MemoBuffer(const dbf::MemoHeader &header) : header_(header)
    {
        bytes_.reserve(dbf::kMemoHeaderSize);
        bytes_.resize(dbf::kMemoHeaderSize, '\0');
    }
    // The old block is ignored because a new file has no earlier data to reuse.
    IoResult<std::uint32_t> write(std::uint32_t, std::uint32_t type, const QByteArray &data) override
    {
        const std::uint32_t block = header_.nextFree;
        const QByteArray encoded = dbf::encodeMemoBlock(type, data, header_.blockSize);
        bytes_.append(encoded);
        // A datum of 100 bytes with its 8-byte header makes 108, padded to 128, so the free block
        // moves from 8 to 10. It has to advance by whole blocks to keep matching the buffer's
        // length.
        header_.nextFree += std::uint32_t(encoded.size() / header_.blockSize);
        return block;
    }
    // Call it after the last write; a header made earlier would name a free block that is already
    // taken.
    QByteArray finish()
    {
        const QByteArray header = dbf::encodeMemoHeader(header_);
        std::memcpy(bytes_.data(), header.constData(), size_t(header.size()));
        return bytes_;
    }

private:
    dbf::MemoHeader header_;
    QByteArray bytes_;
};

}  // namespace

// The memo file of an open table: reads data where it lies, writes new data
// at the free block or over the old datum when it still fits.
class LocalTable::MemoFile final : public dbf::MemoSource, public dbf::MemoSink {
public:
    // Takes over the descriptor and closes it at the end. Only the block size is kept from the
    // header; the free block is read again on each write because other opens may have moved it.
    MemoFile(int fd, const dbf::MemoHeader &header) : fd_(fd), blockSize_(header.blockSize) {}
    ~MemoFile() override { ::close(fd_); }
    MemoFile(const MemoFile &) = delete;
    MemoFile &operator=(const MemoFile &) = delete;

    IoResult<QByteArray> read(std::uint32_t block) const override
    {
        // Asked for on each read, since another open may have lengthened the file since the last
        // one.
        const std::int64_t size = fileSize(fd_);
        const auto start = dbf::memoBlockOffset(block, blockSize_, size);
        if (!start)
            return IoResult<QByteArray>::failure(start.error());
        char header[dbf::kMemoBlockHeaderSize];
        if (!readAt(fd_, header, sizeof header, start.value()))
            return IoResult<QByteArray>::failure(systemError(errno));
        // The stored length is checked against the file size before the buffer is allocated, so a
        // damaged length becomes an error and not a huge allocation.
        const auto length = dbf::memoDataLength(header, block, start.value(), size);
        if (!length)
            return IoResult<QByteArray>::failure(length.error());
        QByteArray data(qsizetype(length.value()), Qt::Uninitialized);
        if (!readAt(fd_, data.data(), length.value(), start.value() + dbf::kMemoBlockHeaderSize))
            return IoResult<QByteArray>::failure(systemError(errno));
        return data;
    }

    IoResult<std::uint32_t> write(std::uint32_t oldBlock, std::uint32_t type, const QByteArray &data) override
    {
        using R = IoResult<std::uint32_t>;
        const QByteArray encoded = dbf::encodeMemoBlock(type, data, blockSize_);
        const std::uint32_t blocks = std::uint32_t(encoded.size() / blockSize_);
        // With blocks of 64, an old datum of 100 bytes takes 2 blocks. A new one of 120 bytes
        // makes 128 with its header and goes in the same place; one of 121 makes 129, needs 3
        // blocks and goes to the end. An unreadable old datum counts as 0 blocks, so it is never
        // overwritten.
        if (oldBlock != 0 && blocks <= oldBlocks(oldBlock)) {
            if (!writeAt(fd_, encoded.constData(), encoded.size(), std::int64_t(oldBlock) * blockSize_))
                return R::failure(systemError(errno));
            return oldBlock;
        }
        // Read afresh from the file: in shared mode the caller holds the append lock, so the free
        // block found here stays right until the new one is written.
        char header[8];
        if (!readAt(fd_, header, sizeof header, 0))
            return R::failure(systemError(errno));
        // Only the first 8 bytes carry values; the rest is filled with zeros because the decoder
        // is given a header of full size.
        auto decoded = dbf::decodeMemoHeader(QByteArray(header, 8) + QByteArray(dbf::kMemoHeaderSize - 8, '\0'));
        if (!decoded)
            return R::failure(decoded.error());
        dbf::MemoHeader h = decoded.value();
        // A free block inside the header or before the end of what is there
        // would overwrite data: start after the last block in the file.
        const std::uint32_t end = std::uint32_t((fileSize(fd_) + blockSize_ - 1) / blockSize_);
        const std::uint32_t block = std::max({h.nextFree, end, std::uint32_t(dbf::kMemoHeaderSize / blockSize_)});
        // The data goes before the header. If the header write then fails, the old free block
        // remains, and the next write still skips this datum because it also looks at the file's
        // end.
        if (!writeAt(fd_, encoded.constData(), encoded.size(), std::int64_t(block) * blockSize_))
            return R::failure(systemError(errno));
        // The blocks of a datum that has moved here are not given back; they stay in the file
        // unused until a ZAP cuts it.
        h.nextFree = block + blocks;
        const QByteArray newHeader = dbf::encodeMemoHeader(h);
        if (!writeAt(fd_, newHeader.constData(), 8, 0))
            return R::failure(systemError(errno));
        return block;
    }

    // Resets the free block to the first one after the header, 8 for blocks of 64, and cuts off
    // all data. Records must no longer point into the file when this runs.
    bool truncate()
    {
        const QByteArray header = dbf::encodeMemoHeader(dbf::MemoHeader{std::uint32_t(dbf::kMemoHeaderSize / blockSize_), blockSize_});
        return writeAt(fd_, header.constData(), header.size(), 0) && ::ftruncate(fd_, dbf::kMemoHeaderSize) == 0;
    }

private:
    // Blocks the datum at `block` takes, 0 when it cannot be read.
    std::uint32_t oldBlocks(std::uint32_t block) const
    {
        // Measures the datum as it is now, not the room it once had: one that shrank in place from
        // 3 blocks to 1 offers only 1 block to the next write.
        const std::int64_t size = fileSize(fd_);
        const auto start = dbf::memoBlockOffset(block, blockSize_, size);
        char header[dbf::kMemoBlockHeaderSize];
        if (!start || !readAt(fd_, header, sizeof header, start.value()))
            return 0;
        const auto length = dbf::memoDataLength(header, block, start.value(), size);
        return length ? dbf::memoBlocksFor(length.value(), blockSize_) : 0;
    }

    int fd_;
    std::uint16_t blockSize_;
};

// Takes ownership of the descriptor, which the lock object also uses. The table is not registered
// here; openOnce does that once everything is loaded.
LocalTable::LocalTable(QString path, TableOpenMode mode, int fd, const dbf::TableLayout &layout)
    : path_(std::move(path)), mode_(mode), fd_(fd), codec_(layout), locks_(fd)
{
    struct stat st;
    if (::fstat(fd_, &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
}

LocalTable::~LocalTable()
{
    {
        // The entry goes first, under the mutex, so a concurrent open AGAIN cannot pick up a table
        // that is being taken apart.
        std::lock_guard lock(registryMutex);
        std::erase_if(registry, [this](const OpenFile &f) { return f.table == this; });
    }
    memo_.reset();
    if (fd_ >= 0)
        ::close(fd_);  // drops every lock of this open
}

TableOpenResult LocalTable::open(const QString &path, const TableOpenOptions &options)
{
    // A pair replaced while it was being opened is opened again: a table
    // never reads its memos from another generation's memo file.
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        bool replaced = false;
        TableOpenResult result = openOnce(path, options, replaced);
        // Any outcome other than a replacement is final, errors included; only a replaced file is
        // worth another try.
        if (!replaced)
            return result;
        if (attempt == kAttempts) {
            result.error = {table_error::kFileInUse,
                            QStringLiteral("A(z) %1 táblát megnyitás közben többször lecserélték; próbálja újra!")
                                .arg(fileName(path))};
            return result;
        }
    }
}

// Makes one attempt. It sets `replaced` when the path no longer names the file it opened, and the
// caller then discards the result. All early returns leave through guards that close the
// descriptors and so drop the locks.
TableOpenResult LocalTable::openOnce(const QString &path, const TableOpenOptions &options, bool &replaced)
{
    TableOpenResult result;
    const bool exclusive = options.mode == TableOpenMode::Exclusive;
    // Opened for writing even in shared mode, as the same descriptor later serves record writes
    // and write locks.
    FdGuard fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) {
        result.error = openError(errno, path);
        return result;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = {table_error::kNotATable, QStringLiteral("A(z) %1 nem tábla fájl.").arg(fileName(path))};
        return result;
    }
    // Open AGAIN hands out the store that is already loaded, with the mode it was first opened in,
    // and takes no lock of its own. The mutex is held throughout so the table found cannot be
    // destroyed meanwhile. When no live store is found, an ordinary open follows.
    if (options.again) {
        std::lock_guard lock(registryMutex);
        for (const OpenFile &f : registry)
            if (f.device == st.st_dev && f.inode == st.st_ino)
                if (auto store = f.table->sharedStore_.lock()) {
                    result.store = store;
                    return result;
                }
    }
    // Locked before reading, so a table held exclusively elsewhere is refused before its content
    // is looked at. The lock is held for as long as the descriptor stays open.
    switch (lockRange(fd.get(), kOpenLockOffset, 1, exclusive)) {
    case LockOutcome::Locked: break;
    case LockOutcome::Busy: result.error = busyError(st.st_dev, st.st_ino, path); return result;
    case LockOutcome::Failed: result.error = openError(errno, path); return result;
    }

    auto damaged = [&](int number, const QString &file, const QString &why) {
        result.error = {number, QStringLiteral("A(z) %1 fájl hibás: %2").arg(fileName(file), why)};
        return result;
    };
    auto bytes = readWholeFile(fd.get());
    if (!bytes)
        return damaged(table_error::kNotATable, path, bytes.error());
    // The size passed in is that of the bytes in memory, so a record count that passes the check
    // also keeps the loading loop below inside the buffer.
    auto layout = dbf::decodeHeader(bytes.value(), bytes.value().size());
    if (!layout)
        return damaged(table_error::kNotATable, path, layout.error());

    // Two views of the memo file: the image in memory serves the loading of all records, while the
    // MemoFile keeps the descriptor for later reads and writes.
    dbf::MemoImage memoImage;
    std::unique_ptr<MemoFile> memo;
    if (layout.value().hasMemo()) {
        const QString memoPath = siblingPath(path, QStringLiteral("fpt"));
        reachWriteStep(WriteStep::TableOpenedForReading, path);
        FdGuard memoFd(::open(QFile::encodeName(memoPath).constData(), O_RDWR | O_CLOEXEC));
        // Saved because the stat call below may change errno before it is examined.
        const int memoErrno = errno;
        // The writer of a pair removes the old table file before it renames the
        // memo file in: a table file still there is of the memo file's generation.
        struct stat now;
        // This must follow the opening of the memo file. Checked earlier, the pair could still be
        // swapped between the check and the open.
        if (::stat(QFile::encodeName(path).constData(), &now) != 0 || now.st_dev != st.st_dev
            || now.st_ino != st.st_ino) {
            replaced = true;
            return result;
        }
        // Judged only after the replacement test: a memo file that is missing in the middle of a
        // swap leads to a new attempt, not to a damage report.
        if (memoFd.get() < 0)
            return damaged(table_error::kMemoFileInvalid, memoPath,
                           memoErrno == ENOENT ? QStringLiteral("a memófájl hiányzik") : systemError(memoErrno));
        auto memoBytes = readWholeFile(memoFd.get());
        if (!memoBytes)
            return damaged(table_error::kMemoFileInvalid, memoPath, memoBytes.error());
        auto image = dbf::MemoImage::fromBytes(memoBytes.value());
        if (!image)
            return damaged(table_error::kMemoFileInvalid, memoPath, image.error());
        memoImage = std::move(image).value();
        memo = std::make_unique<MemoFile>(memoFd.release(), memoImage.header());
    }

    // Ownership of the descriptor moves to the table, so a damaged record below closes the file
    // and drops its lock through the destructor.
    std::shared_ptr<LocalTable> table(new LocalTable(path, options.mode, fd.release(), layout.value()));
    table->memo_ = std::move(memo);
    auto store = std::make_shared<RowStore>(layout.value().fields);
    const dbf::TableLayout &l = table->layout();
    const char *records = bytes.value().constData();
    Row row;
    bool deleted = false;
    for (std::uint32_t recno = 1; recno <= l.recordCount; ++recno) {
        int failed = -1;
        // With one field the header takes 32 + 32 + 1 + 263 = 328 bytes; if a record has 11,
        // record 3 starts at 328 + 2 * 11 = 350.
        auto status = table->codec_.decode(records + l.recordOffset(recno), &memoImage, recno, row, deleted, &failed);
        if (!status) {
            // The field that failed decides the error number: trouble with a memo, general or blob
            // field is blamed on the memo file, anything else on the table.
            const Type type = l.fields[failed].type;
            const bool memoField = type == Type::Memo || type == Type::General || type == Type::Blob;
            return damaged(memoField ? table_error::kMemoFileInvalid : table_error::kNotATable, path, status.error());
        }
        store->appendLoaded(row, deleted);
    }

    // Index trouble does not stop the open; it is collected in tagProblems_ and the rows remain
    // usable.
    auto tags = readTableTags(path, (l.tableFlags & kTableHasCdx) != 0);
    if (tags)
        table->tagProblems_ = buildTags(*store, tags.value());
    else
        table->tagProblems_ << tags.error();

    // The store will own this table, so the table refers back without owning; a second owning
    // pointer would make a cycle and the file would never be closed.
    table->store_ = store.get();
    table->sharedStore_ = store;
    {
        std::lock_guard lock(registryMutex);
        // Entered only after all rows and tags are loaded, so an open AGAIN cannot receive a
        // half-filled store.
        registry.push_back(OpenFile{table->device_, table->inode_, table.get()});
    }
    // From here the table lives as long as the store keeps it, and its destructor closes the
    // files.
    store->setBacking(std::move(table));
    result.store = std::move(store);
    return result;
}

// Writes an empty table and then opens it the ordinary way, so locking and registration are the
// same as for any other table. The fields are taken as given and a name or width that does not fit
// is an error.
TableOpenResult LocalTable::create(const QString &path, const FieldList &fields, TableOpenMode mode,
                                   const QStringList &autoIncrement)
{
    if (TableError error = writeLayout(path, dbf::layoutFor(fields, autoIncrement), nullptr); error.number != 0)
        return TableOpenResult{nullptr, error};
    return open(path, TableOpenOptions{mode, false});
}

// Unlike create, first bends the fields into a storable form, for instance by cutting long names
// to 10 bytes.
TableError LocalTable::writeTable(const QString &path, const FieldList &fields, const RowStore *rows,
                                  const QStringList &autoIncrement)
{
    return writeLayout(path, dbf::layoutFor(dbf::storableFields(fields), autoIncrement), rows);
}

// Like writeTable, but skips the in-use check and so replaces a table even while it is open;
// `modified` is handed on to replaceTablePair.
TableError LocalTable::writeCopy(const QString &path, const FieldList &fields, const RowStore *rows,
                                 const QDateTime &modified)
{
    return writeLayout(path, dbf::layoutFor(dbf::storableFields(fields), {}), rows, true, modified);
}

// Builds the complete table and memo content in memory before touching the disk, so a value that
// cannot be encoded leaves the existing files as they were. A failed layout may be passed in; its
// error is reported here.
TableError LocalTable::writeLayout(const QString &path, IoResult<dbf::TableLayout> layoutResult, const RowStore *rows,
                                   bool replaceOpen, const std::optional<QDateTime> &modified)
{
    auto cannot = [&](const QString &why) {
        return TableError{kCannotWrite, QStringLiteral("A(z) %1 tábla nem írható: %2").arg(fileName(path), why)};
    };
    if (!layoutResult)
        return cannot(layoutResult.error());
    if (TableError busy = replaceOpen ? TableError{} : checkNotInUse(path); busy.number != 0)
        return busy;
    dbf::TableLayout layout = layoutResult.value();
    // `rows` may be null for an empty table. The count of 0 then keeps the loops below from
    // touching it.
    layout.recordCount = rows ? std::uint32_t(rows->rowCount()) : 0;
    for (int c = 0; c < layout.places.size(); ++c) {
        dbf::FieldSlot &slot = layout.places[c];
        // Raises the counter above the numbers already used: starting at 1, the values 5, 3 and 7
        // move it to 6, leave it, and move it to 8. INT32_MAX is passed over since its successor
        // would not fit the field.
        for (int i = 0; slot.autoIncrementStep && i < int(layout.recordCount); ++i) {
            const std::int64_t used = rows->value(i, c).toInt();
            if (used >= std::int64_t(slot.autoIncrementNext) && used < INT32_MAX)
                slot.autoIncrementNext = std::uint32_t(used + 1);
        }
    }
    const dbf::RecordCodec codec(layout);

    // Encoded only now, because the record count and the counters adjusted above are part of the
    // header.
    QByteArray table = dbf::encodeHeader(layout);
    const qsizetype recordsStart = table.size();
    // The extra byte is for the end-of-file mark: a 328-byte header and 3 records of 11 bytes make
    // 328 + 33 + 1 = 362.
    table.resize(recordsStart + qsizetype(layout.recordCount) * layout.recordLength + 1);
    MemoBuffer memo{dbf::MemoHeader{}};
    Row values = rows ? rows->blankRow() : Row();  // refilled for each record, its text buffers reused
    // Texts the rows keep in the table's code page are copied as bytes, not
    // decoded and encoded again.
    const bool copyText = codec.codePage() == CodePage::Cp1250;
    std::vector<QByteArrayView> pageText(std::size_t(values.size()));
    for (std::uint32_t recno = 1; recno <= layout.recordCount; ++recno) {
        const int index = int(recno - 1);
        char *record = table.data() + recordsStart + qsizetype(index) * layout.recordLength;
        for (int c = 0; c < values.size(); ++c) {
            QByteArrayView &text = pageText[std::size_t(c)];
            if (!(copyText && layout.fields[c].type == Type::Character && rows->codePageText(index, c, &text))) {
                // The view must be cleared, as it may still point to the previous record's text,
                // and a view that is not null would win over the value read here. When a view is
                // set, values[c] keeps an older value that encode does not read.
                text = QByteArrayView();
                rows->read(index, c, values[c]);
            }
        }
        if (auto status = codec.encode(values, pageText.data(), rows->isDeleted(index), nullptr, &memo, record); !status)
            return cannot(QStringLiteral("%1. rekord: %2").arg(recno).arg(status.error()));
    }
    table[table.size() - 1] = dbf::kEndOfFile;

    // Taken after all records are encoded, when the memo buffer is complete. Without memo fields
    // no memo content is passed on.
    const std::optional<QByteArray> memoBytes = layout.hasMemo() ? std::optional<QByteArray>(memo.finish()) : std::nullopt;
    if (auto status = replaceTablePair(path, table, memoBytes, modified); !status)
        return cannot(status.error());
    // Index files at this path belong to the former content and would not match the new records.
    if (auto status = removeIndexFiles(path); !status)
        return cannot(status.error());
    return {};
}

TableError LocalTable::removeTable(const QString &path)
{
    // Needed because checkNotInUse treats a missing file as free, while deleting a table that is
    // not there is an error.
    if (!QFileInfo::exists(path))
        return openError(ENOENT, path);
    if (TableError busy = checkNotInUse(path); busy.number != 0)
        return busy;
    for (const QString &file : {path, siblingPath(path, QStringLiteral("fpt"))}) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            return {kCannotWrite, QStringLiteral("A(z) %1 fájl nem törölhető.").arg(fileName(file))};
    }
    if (auto status = removeIndexFiles(path); !status)
        return {kCannotWrite, status.error()};
    return {};
}

// Gives null when the store has no backing or is backed by something other than a table file.
LocalTable *LocalTable::of(const RowStore &store)
{
    return dynamic_cast<LocalTable *>(store.backing());
}

IoStatus LocalTable::saveTags(const RowStore &store) const
{
    return writeTagFile(path_, storedTagsOf(store));
}

// Returns false so that callers can store the message and leave in one statement. A later success
// does not clear the message.
bool LocalTable::fail(const QString &message)
{
    lastError_ = message;
    return false;
}

bool LocalTable::needExclusive(const QString &operation)
{
    if (mode_ == TableOpenMode::Exclusive)
        return true;
    return fail(QStringLiteral("A(z) %1 művelethez a(z) %2 táblát kizárólagosan kell megnyitni.")
                    .arg(operation, fileName(path_)));
}

// Reads the count at bytes 4 to 7 of the file, as others may have appended since the open;
// layout().recordCount is only what the header said then. Gives -1 on failure.
std::int64_t LocalTable::fileRecordCount()
{
    char count[4];
    if (!readAt(fd_, count, 4, 4))
        return -1;
    return bytes::le32(count);
}

// Starts at byte 1, behind the version, and writes date and count in a single piece of 7 bytes.
bool LocalTable::writeCount(std::uint32_t count)
{
    const QByteArray bytes = dbf::encodeCountAndDate(count, QDate::currentDate());
    if (!writeAt(fd_, bytes.constData(), bytes.size(), 1))
        return fail(QStringLiteral("A(z) %1 tábla fejléce nem írható: %2").arg(fileName(path_), systemError(errno)));
    return true;
}

// Record numbers start at 1, store rows at 0. Encoding puts memo data into the memo file first, so
// the record written afterwards points to blocks that already exist. `old` is null for a new
// record; otherwise it supplies the memo blocks to reuse.
bool LocalTable::writeRecord(const RowStore &store, int recno, const char *old)
{
    const dbf::TableLayout &l = layout();
    QByteArray record(l.recordLength, ' ');
    if (auto status = codec_.encode(store.row(recno - 1), store.isDeleted(recno - 1), old, memo_.get(), record.data());
        !status)
        return fail(QStringLiteral("A(z) %1 tábla %2. rekordja nem írható: %3").arg(fileName(path_)).arg(recno).arg(status.error()));
    if (!writeAt(fd_, record.constData(), record.size(), l.recordOffset(std::uint32_t(recno))))
        return fail(QStringLiteral("A(z) %1 tábla nem írható: %2").arg(fileName(path_), systemError(errno)));
    return true;
}

// Takes in records that others have added, so that the new row gets the number after the file's
// last record. Without this, appended would refuse it.
void LocalTable::aboutToAppend(RowStore &store)
{
    // A failure here shows again, with its reason, when the record is written.
    if (mode_ == TableOpenMode::Shared)
        refresh(store);
}

bool LocalTable::appended(const RowStore &store, int recno)
{
    // Held until the function returns, so the count check, the numbering and all the writes form
    // one step for other shared opens.
    AppendLock lock(fd_, mode_ == TableOpenMode::Shared);
    const std::int64_t count = fileRecordCount();
    if (count < 0)
        return fail(QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(fileName(path_), systemError(errno)));
    // With 10 records in the file the new one must be number 11. If another program has added one
    // since, the count is 11, not 10, and writing would overwrite its record.
    if (count != recno - 1)
        return fail(QStringLiteral("A(z) %1 táblát közben egy másik program is bővítette; próbálja újra.")
                        .arg(fileName(path_)));
    // Numbers are given first because the record is encoded from the store's row.
    if (!numberNewRecord(recno) || !writeRecord(store, recno, nullptr))
        return false;
    // The mark goes where the next record would start and is overwritten by the next append.
    const char eof = dbf::kEndOfFile;
    if (!writeAt(fd_, &eof, 1, layout().recordOffset(std::uint32_t(recno) + 1)))
        return fail(QStringLiteral("A(z) %1 tábla nem írható: %2").arg(fileName(path_), systemError(errno)));
    // Written last: until then the new record lies beyond the count and other opens do not see it,
    // and a failure before this leaves the old count in force.
    return writeCount(std::uint32_t(recno));
}

// Gives the auto-increment fields of a new record their numbers, taken from
// the header under the append lock so that every open counts on one counter.
bool LocalTable::numberNewRecord(int recno)
{
    const dbf::TableLayout &l = layout();
    for (int c = 0; c < l.places.size(); ++c) {
        const dbf::FieldSlot &slot = l.places[c];
        if (!slot.autoIncrementStep)
            continue;
        char next[4];
        // For the first field, whose descriptor starts at byte 32, the counter lies at 32 + 19 =
        // 51.
        const std::int64_t at = slot.descriptor + dbf::kAutoIncrementNextOffset;
        if (!readAt(fd_, next, 4, at))
            return fail(QStringLiteral("A(z) %1 tábla fejléce nem olvasható: %2").arg(fileName(path_), systemError(errno)));
        const std::uint32_t value = bytes::le32(next);
        // With 41 in the header and a step of 1, the record gets 41 and the header 42. The counter
        // advances before the record is written, so a failed append leaves a gap in the numbers
        // and not a duplicate.
        bytes::putLe(next, value + slot.autoIncrementStep, 4);
        if (!writeAt(fd_, next, 4, at))
            return fail(QStringLiteral("A(z) %1 tábla fejléce nem írható: %2").arg(fileName(path_), systemError(errno)));
        // Changing the store calls back into replaced; the flag makes that return at once, since
        // appended writes the whole record itself right after.
        reloading_ = true;
        const bool ok = store_->replace(recno, c, Value::integer(std::int32_t(value)));
        reloading_ = false;
        if (!ok)
            return fail(store_->lastError());
    }
    return true;
}

bool LocalTable::writeLocked(int recno, const std::function<bool()> &write)
{
    // A lock the user already holds is used as it is and not released here, so an automatic write
    // does not end an explicit lock.
    if (mode_ == TableOpenMode::Exclusive || locks_.isTableLocked() || locks_.isRecordLocked(std::uint32_t(recno)))
        return write();
    // Another open that holds the record's lock is writing it: the change
    // waits for the lock as the runtime's automatic lock does.
    if (!locks_.lockRecord(std::uint32_t(recno)))
        return fail(QStringLiteral("A(z) %1 tábla %2. rekordját más zárolja.").arg(fileName(path_)).arg(recno));
    // The lock taken for this write is given back whether or not the write succeeded.
    const bool ok = write();
    locks_.unlockRecord(std::uint32_t(recno));
    return ok;
}

bool LocalTable::replaced(const RowStore &store, int recno)
{
    // The change came from the file or is part of an append, so there is nothing to write back.
    if (reloading_)
        return true;
    return writeLocked(recno, [&] {
        const dbf::TableLayout &l = layout();
        // The old record is read from the file, not built from the store, because it holds the
        // memo block numbers that encode needs to reuse space. It is read under the record lock,
        // so it is current.
        QByteArray old(l.recordLength, ' ');
        if (!readAt(fd_, old.data(), old.size(), l.recordOffset(std::uint32_t(recno))))
            return fail(QStringLiteral("A(z) %1 tábla %2. rekordja nem olvasható.").arg(fileName(path_)).arg(recno));
        // Rewriting a record leaves the count alone, so only the memo file's free block needs this
        // lock; a table without memo fields skips it.
        AppendLock lock(fd_, mode_ == TableOpenMode::Shared && memo_);
        return writeRecord(store, recno, old.constData());
    });
}

bool LocalTable::deletedMarkChanged(const RowStore &store, int recno)
{
    if (reloading_)
        return true;
    // Writes only the mark, the first byte of the record, leaving its fields and memo data
    // untouched.
    return writeLocked(recno, [&] {
        const char mark = store.isDeleted(recno - 1) ? dbf::kDeleted : dbf::kLive;
        if (!writeAt(fd_, &mark, 1, layout().recordOffset(std::uint32_t(recno))))
            return fail(QStringLiteral("A(z) %1 tábla nem írható: %2").arg(fileName(path_), systemError(errno)));
        return true;
    });
}

bool LocalTable::zapped(const RowStore &)
{
    if (!needExclusive(QStringLiteral("ZAP")))
        return false;
    // The count goes first: a crash after it leaves an empty table, never a
    // count that reaches past the end of the file.
    if (!writeCount(0))
        return false;
    const char eof = dbf::kEndOfFile;
    // The mark goes directly behind the header and the file is cut one byte after it, leaving no
    // record bytes.
    if (!writeAt(fd_, &eof, 1, layout().headerLength) || ::ftruncate(fd_, layout().headerLength + 1) != 0)
        return fail(QStringLiteral("A(z) %1 tábla nem írható: %2").arg(fileName(path_), systemError(errno)));
    // Comes last, when no record is left that could point to the blocks being cut off.
    if (memo_ && !memo_->truncate())
        return fail(QStringLiteral("A(z) %1 memófájlja nem írható: %2").arg(fileName(path_), systemError(errno)));
    return true;
}

// Expects the store to have dropped its deleted rows already; the number of live records in the
// file is compared with the rows that remain.
bool LocalTable::packed(const RowStore &store)
{
    if (!needExclusive(QStringLiteral("PACK")))
        return false;
    // The records are copied as they are, memo pointers included, so the memo
    // file stays valid whichever of the two files a crash leaves.
    auto bytes = readWholeFile(fd_);
    if (!bytes)
        return fail(QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(fileName(path_), bytes.error()));
    const dbf::TableLayout &l = layout();
    const std::int64_t count = fileRecordCount();
    if (count < 0 || l.headerLength + count * l.recordLength > bytes.value().size())
        return fail(QStringLiteral("A(z) %1 tábla csonka.").arg(fileName(path_)));
    // The header is copied from the file and not encoded from the layout, which holds the
    // auto-increment counters as they were at the open.
    QByteArray content = bytes.value().left(l.headerLength);
    content.reserve(l.headerLength + qsizetype(store.rowCount()) * l.recordLength + 1);
    std::uint32_t kept = 0;
    for (std::uint32_t recno = 1; recno <= count; ++recno) {
        const char *record = bytes.value().constData() + l.recordOffset(recno);
        if (*record == dbf::kDeleted)
            continue;
        content.append(record, l.recordLength);
        ++kept;
    }
    // A difference means the file and the store disagree about which records are live; nothing has
    // been written yet, so the table stays as it was.
    if (kept != std::uint32_t(store.rowCount()))
        return fail(QStringLiteral("A(z) %1 tábla nem egyezik a beolvasott sorokkal.").arg(fileName(path_)));
    content.append(dbf::kEndOfFile);
    const QByteArray countAndDate = dbf::encodeCountAndDate(kept, QDate::currentDate());
    // Replaces only bytes 1 to 7, the date and the count, in the copied header.
    std::memcpy(content.data() + 1, countAndDate.constData(), size_t(countAndDate.size()));
    return replaceFile(content);
}

bool LocalTable::replaceFile(const QByteArray &content)
{
    // The new file is locked before it takes the name, so no other open can
    // slip in between.
    QByteArray pattern = QFile::encodeName(path_) + ".XXXXXX";
    // Created beside the table, so the rename stays within one file system and swaps the name in a
    // single step.
    const int tmp = ::mkstemp(pattern.data());
    if (tmp < 0)
        return fail(QStringLiteral("A(z) %1 tábla nem írható: %2").arg(fileName(path_), systemError(errno)));
    FdGuard guard(tmp);
    struct stat st;
    // The order matters: the content is synced before the rename, so the name does not pass to
    // data that is not yet on disk. mkstemp makes a file private to its owner, so the old table's
    // permissions are copied. The rename comes last, and a failure before it leaves the old table
    // in place.
    const bool ok = ::fcntl(tmp, F_SETFD, FD_CLOEXEC) == 0 && lockRange(tmp, kOpenLockOffset, 1, true) == LockOutcome::Locked &&
                    writeAt(tmp, content.constData(), content.size(), 0) && ::fsync(tmp) == 0 &&
                    ::fstat(fd_, &st) == 0 && ::fchmod(tmp, st.st_mode & 07777) == 0 &&
                    ::rename(pattern.constData(), QFile::encodeName(path_).constData()) == 0;
    if (!ok) {
        // Saved before unlink can change it, so the message gives the real cause.
        const int error = errno;
        ::unlink(pattern.constData());
        return fail(QStringLiteral("A(z) %1 tábla nem írható: %2").arg(fileName(path_), systemError(error)));
    }
    ::close(fd_);
    fd_ = guard.release();
    // Locks belonged to the file just closed. The lock object must use the new descriptor and drop
    // its record of what it held on the old one.
    locks_.setFd(fd_);
    locks_.forget();
    // The new file has another inode; without updating the registry, openedHere and open AGAIN
    // would no longer find this table.
    if (::fstat(fd_, &st) == 0) {
        std::lock_guard lock(registryMutex);
        device_ = st.st_dev;
        inode_ = st.st_ino;
        for (OpenFile &f : registry)
            if (f.table == this) {
                f.device = device_;
                f.inode = inode_;
            }
    }
    return true;
}

// Fetches one record from the file without changing the store or taking a lock; the caller decides
// whether a lock is needed.
bool LocalTable::loadRecord(std::uint32_t recno, Row &values, bool &deleted)
{
    QByteArray record(layout().recordLength, ' ');
    if (!readAt(fd_, record.data(), record.size(), layout().recordOffset(recno)))
        return fail(QStringLiteral("A(z) %1 tábla %2. rekordja nem olvasható.").arg(fileName(path_)).arg(recno));
    if (auto status = codec_.decode(record.constData(), memo_.get(), recno, values, deleted); !status)
        return fail(QStringLiteral("A(z) %1 fájl hibás: %2").arg(fileName(path_), status.error()));
    return true;
}

// Adds only records beyond the rows already held: with 10 rows and a count of 12 it loads 11 and
// 12. Changes to earlier rows are not noticed; lockRecord rereads those one by one. After a
// failure the rows added so far remain.
bool LocalTable::refresh(RowStore &store)
{
    const std::int64_t count = fileRecordCount();
    if (count < 0)
        return fail(QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(fileName(path_), systemError(errno)));
    Row values;
    bool deleted = false;
    for (std::int64_t recno = store.rowCount() + 1; recno <= count; ++recno) {
        if (!loadRecord(std::uint32_t(recno), values, deleted))
            return false;
        store.appendLoaded(std::move(values), deleted);
        // The row was moved into the store, so the next record starts with a fresh one.
        values = Row();
    }
    return true;
}

bool LocalTable::lockRecord(int recno)
{
    // Numbers below 1 are refused before the cast, which would turn them into huge record numbers.
    if (recno < 1 || !locks_.lockRecord(std::uint32_t(recno)))
        return fail(QStringLiteral("A(z) %1 tábla %2. rekordját más zárolja.").arg(fileName(path_)).arg(recno));
    if (mode_ == TableOpenMode::Exclusive || !store_)
        return true;
    // Others may have changed the record since it was read: the lock is the
    // moment to take their version.
    Row values;
    bool deleted = false;
    // Refreshing first lets a record that another program has just appended be locked. If the
    // current content cannot be had, the lock is given back, so a false result leaves no lock
    // behind.
    if (!refresh(*store_) || recno > store_->rowCount() || !loadRecord(std::uint32_t(recno), values, deleted)) {
        locks_.unlockRecord(std::uint32_t(recno));
        return false;
    }
    // Keeps replaced and deletedMarkChanged from writing back to the file what was just read from
    // it.
    reloading_ = true;
    // Compared first, so a record nobody has changed causes no change in the store.
    if (values != store_->row(recno - 1))
        store_->replaceRow(recno, values);
    if (deleted != store_->isDeleted(recno - 1))
        store_->setDeleted(recno, deleted);
    reloading_ = false;
    return true;
}

void LocalTable::unlockRecord(int recno)
{
    if (recno > 0)
        locks_.unlockRecord(std::uint32_t(recno));
}

bool LocalTable::lockTable()
{
    if (!locks_.lockTable())
        return fail(QStringLiteral("A(z) %1 táblát más zárolja.").arg(fileName(path_)));
    // Brings in records appended before the lock was obtained. If that fails the table lock is
    // released again, so a caller that gets false has nothing to undo.
    if (mode_ == TableOpenMode::Shared && store_ && !refresh(*store_)) {
        locks_.unlockTable();
        return false;
    }
    return true;
}

void LocalTable::unlockTable()
{
    locks_.unlockTable();
}

}  // namespace tav
