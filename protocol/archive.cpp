/*
 * Builds and reads single-entry zip archives entirely in memory with libzip. Writing creates an
 * empty buffer source, adds the content as one entry with the chosen compression, closes the
 * archive into that buffer and copies the bytes out. Reading opens a read-only archive over the
 * caller's bytes and extracts entry 0 only after checking its encryption, compression method and
 * declared size against the caller's bound. Failures are raised as FrameError with libzip's
 * message, and the deleters free the libzip objects on the exits after each is created.
 */
#include "protocol/archive.h"

#include "protocol/errors.h"

#include <memory>
#include <zip.h>

namespace
{
QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// zip_discard frees the archive without writing anything back, which is all the reader needs.
struct ArchiveCloser {
    void operator()(zip_t *za) const { zip_discard(za); }
};
struct FileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
} // namespace

QByteArray ZipSingleEntry(const QString &entryName, const QByteArray &content, ZipMethod method)
{
    // Wraps a cause in the common "cannot create archive" error.
    const auto failure = [](const QString &what) {
        return FrameError(QStringLiteral("Nelze vytvořit archiv: %1").arg(what));
    };
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable buffer that zip_close later writes the finished archive into.
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *za = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    if (!za) {
        const QString text = zipErrorText(&error);
        // When the open fails, no archive took the source, so it is freed here.
        if (target)
            zip_source_free(target);
        zip_error_fini(&error);
        throw failure(text);
    }
    zip_error_fini(&error);
    // Without the extra reference zip_close would free the source together with the archive;
    // keep's deleter drops that reference on every exit after this point.
    zip_source_keep(target); // outlives zip_close, which writes the archive into it
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(target, &zip_source_free);

    // The entry source reads content in place without a copy; content stays alive until zip_close
    // below has compressed it.
    zip_source_t *entry =
        zip_source_buffer(za, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
    const QByteArray name = entryName.trimmed().toUtf8();
    // The trimmed name is passed as UTF-8 and libzip guesses its encoding; a failed source skips
    // the add and gives index -1.
    const zip_int64_t index = entry ? zip_file_add(za, name.constData(), entry, ZIP_FL_ENC_GUESS) : -1;
    const bool compressionSet =
        index >= 0 && zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                                               method == ZipMethod::Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                               method == ZipMethod::Deflate ? 6 : 0) == 0;
    if (!compressionSet || zip_close(za) != 0) {
        const QString text = QString::fromUtf8(zip_strerror(za));
        // A source that was never added still belongs to this code; once zip_file_add succeeded
        // the archive owns it.
        if (entry && index < 0)
            zip_source_free(entry);
        // The archive stays open after a failed zip_close, so it is dropped here without writing.
        zip_discard(za);
        throw failure(text);
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // After zip_close the target buffer holds the whole archive; its size comes from stat, and it
    // must be opened before it can be read.
    if (zip_source_stat(target, &st) != 0 || zip_source_open(target) != 0)
        throw failure(QString::fromUtf8(zip_error_strerror(zip_source_error(target))));
    // Left uninitialized because the read overwrites every byte.
    QByteArray out(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(target, out.data(), st.size);
    zip_source_close(target);
    // A short read is reported as an incomplete write instead of returning truncated bytes.
    if (got != static_cast<zip_int64_t>(st.size))
        throw failure(QStringLiteral("neúplný zápis"));
    return out;
}

ZipEntry UnzipFirstEntry(const QByteArray &archive, qint64 maxEntryBytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the caller's bytes in place; archive stays valid for the whole function.
    zip_source_t *source =
        zip_source_buffer_create(archive.constData(), static_cast<zip_uint64_t>(archive.size()), 0, &error);
    if (!source) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw FrameError(QStringLiteral("Nelze otevřít archiv: %1").arg(text));
    }
    std::unique_ptr<zip_t, ArchiveCloser> za(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!za) {
        const QString text = zipErrorText(&error);
        // As in writing, a source that a failed open did not take is freed here.
        zip_source_free(source);
        zip_error_fini(&error);
        throw FrameError(QStringLiteral("Nelze otevřít archiv: %1").arg(text));
    }
    zip_error_fini(&error);
    // An archive with no entries is refused; entries after the first are ignored.
    if (zip_get_num_entries(za.get(), 0) < 1)
        throw FrameError(QStringLiteral("Archiv neobsahuje žádný soubor."));

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), 0, 0, &st) != 0)
        throw FrameError(
            QStringLiteral("Nelze číst archiv: %1").arg(QString::fromUtf8(zip_strerror(za.get()))));
    ZipEntry out;
    const char *name = zip_get_name(za.get(), 0, ZIP_FL_ENC_GUESS);
    out.name = name ? QString::fromUtf8(name) : QString();
    // Encryption and compression method are checked only when stat reports them as valid, while an
    // unknown size is refused outright.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        throw FrameError(QStringLiteral("Soubor %1 v archivu je zašifrovaný.").arg(out.name));
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
        st.comp_method != ZIP_CM_DEFLATE)
        throw FrameError(QStringLiteral("Soubor %1 v archivu je komprimován nepodporovanou metodou %2.")
                             .arg(out.name)
                             .arg(st.comp_method));
    if (!(st.valid & ZIP_STAT_SIZE))
        throw FrameError(QStringLiteral("Archiv neuvádí velikost souboru %1.").arg(out.name));
    // The bound is checked against the header before any memory is taken: a header claiming 50 MB
    // with a 10 MB limit is refused before reading.
    if (st.size > static_cast<zip_uint64_t>(maxEntryBytes))
        throw FrameError(
            QStringLiteral("Soubor %1 v archivu je příliš velký: %2 bajtů (povoleno nejvýše %3).")
                .arg(out.name)
                .arg(st.size)
                .arg(maxEntryBytes));

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(za.get(), 0, 0));
    if (!file)
        throw FrameError(QStringLiteral("Nelze rozbalit soubor %1: %2")
                             .arg(out.name, QString::fromUtf8(zip_strerror(za.get()))));
    // The size was checked above; one spare byte tells an entry that inflates to
    // more than its header says.
    out.data.resize(static_cast<qsizetype>(st.size) + 1);
    zip_uint64_t done = 0;
    for (;;) {
        // Each read asks for the remaining room including the spare byte, so an entry longer than
        // its header fills that byte and trips the check below.
        const zip_int64_t n = zip_fread(file.get(), out.data.data() + done, st.size + 1 - done);
        if (n < 0)
            throw FrameError(QStringLiteral("Nelze rozbalit soubor %1: %2")
                                 .arg(out.name, QString::fromUtf8(zip_file_strerror(file.get()))));
        if (n == 0)
            break;
        done += static_cast<zip_uint64_t>(n);
        if (done > st.size)
            throw FrameError(
                QStringLiteral("Soubor %1 v archivu je delší, než uvádí jeho hlavička.").arg(out.name));
    }
    // Ending before the declared size means the entry is truncated.
    if (done != st.size)
        throw FrameError(
            QStringLiteral("Soubor %1 v archivu je kratší, než uvádí jeho hlavička.").arg(out.name));
    // Drops the spare byte, leaving exactly the declared size.
    out.data.resize(static_cast<qsizetype>(st.size));
    return out;
}
