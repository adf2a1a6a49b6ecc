// libFuzzer target: arbitrary bytes as the settings file, through the real file read, the
// decoding of both password slots, Chr and the access check. A failure must be a
// platform::RuntimeError; anything else, a crash or a broken invariant aborts the run.

#include "platform/core/codepage936.h"
#include "platform/core/runtime_error.h"
#include "platform/core/vb_text.h"
#include "settings/access_check.h"
#include "settings/master_password.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace {

const QString kMasterPassword = QStringLiteral("qalmveru");

void Check(bool holds, const char* invariant) {
    if (!holds) {
        std::fprintf(stderr, "broken invariant: %s\n", invariant);
        std::abort();
    }
}

// The operation's result, or nothing when it failed the documented way. Any other exception
// is a fault of the code under test.
template <typename Operation>
auto Attempt(Operation&& operation) -> std::optional<decltype(operation())> {
    try {
        return operation();
    } catch (const platform::RuntimeError& error) {
        Check(!error.message().isEmpty(), "a failure tells the teacher what failed");
        return std::nullopt;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "unexpected exception: %s\n", error.what());
        std::abort();
    }
}

bool SameRecord(const SettingsRecord& a, const SettingsRecord& b) {
    return a.OtherSettings == b.OtherSettings && a.PasswordCodes0 == b.PasswordCodes0 &&
           a.PasswordCodes1 == b.PasswordCodes1 && a.TextGroup1 == b.TextGroup1 &&
           a.TextGroup2 == b.TextGroup2;
}

qint32 Int32At(const QByteArray& bytes, qsizetype offset) {
    quint32 value = 0;
    for (qsizetype i = 0; i < 4 && offset + i < bytes.size(); ++i) {
        value |= quint32(quint8(bytes[offset + i])) << (8 * i);
    }
    return qint32(value);
}

quint8 ByteAt(const QByteArray& bytes, qsizetype offset) {
    return offset < bytes.size() ? quint8(bytes[offset]) : 0;
}

void CheckChr(int code) {
    const auto character = Attempt([&] { return platform::Chr(code); });
    Check(character == Attempt([&] { return platform::Chr(code); }), "Chr is deterministic");
    if (code >= 0 && code <= 127) {
        Check(character == QString(QChar(char16_t(code))), "Chr of 0..127 is ASCII");
    }
    if (code < -32768 || code > 65535) {
        Check(!character, "Chr refuses codes outside -32768..65535");
    }
    if (code >= -32768 && code < 0) {
        Check(character == Attempt([&] { return platform::Chr(code + 65536); }),
              "Chr takes codes modulo 65536");
    }
    const int leadByte = (code < 0 ? code + 65536 : code) >> 8;
    if (code >= -32768 && code <= 65535 && leadByte != 0 && (leadByte < 0x81 || leadByte == 0xFF)) {
        Check(!character, "a two-byte code needs a lead byte 0x81..0xFE");
    }
    if (character) {
        Check(character->size() == 1 || (character->size() == 2 && character->at(0).isSurrogate()),
              "Chr gives exactly one character");
        Check(!character->contains(QChar::ReplacementCharacter), "Chr never substitutes");
    }
}

// One stored code against the library's rounding (ties to even in the default rounding mode),
// which the decoder does not rely on.
void CheckStoredCode(qint16 code) {
    const auto character = Attempt([&] { return DecodeStoredCode(code); });
    const int sum = int(code) + int(CodeAddend);
    if (sum < -32768 || sum > 32767) {
        Check(!character, "a sum outside 16 bits fails");
        return;
    }
    const double n = std::nearbyint(double(sum) / CodeDivisor - CodeSubtrahend);
    const bool fits = n >= -2147483648.0 && n <= 2147483647.0;
    Check(character == (fits ? Attempt([&] { return platform::Chr(int(n)); }) : std::nullopt),
          "a stored code decodes to Chr of its value rounded half to even");
}

// The file the teacher's program reads: sys/vorn09 under a private program folder.
std::optional<SettingsRecord> ReadThroughFile(const QByteArray& fileBytes) {
    static const QTemporaryDir appDir;
    Check(appDir.isValid() && QDir(appDir.path()).mkpath(QStringLiteral("sys")),
          "the program folder can be made");
    const QString path = SettingsFilePath(appDir.path());
    {
        QFile file(path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  file.write(fileBytes) == fileBytes.size(),
              "the settings file can be written");
    }
    const auto record = Attempt([&] { return ReadSettingsRecord(appDir.path()); });
    QFile file(path);
    Check(file.open(QIODevice::ReadOnly) && file.readAll() == fileBytes,
          "reading leaves the settings file unchanged");
    Check(record.has_value() == (fileBytes.size() >= SettingsRecord::Size),
          "a file of at least one record reads");
    return record;
}

// Decodes slot 0 and checks the rules every decoding keeps; returns slot 0's text.
std::optional<QString> CheckDecoding(const SettingsRecord& record, quint8 slot) {
    const auto decode = [](const SettingsRecord& r, quint8 s) {
        return Attempt([&] { return DecodeStoredPassword(r, s); });
    };
    const auto first = decode(record, 0);
    const auto second = decode(record, 1);
    Check(first == decode(record, 0), "decoding is deterministic");
    Check(decode(record, slot < 2 ? quint8(2) : slot) == first, "slot 2 or more decodes slot 0");
    SettingsRecord swapped = record;
    swapped.PasswordCodes0 = record.PasswordCodes1;
    Check(decode(swapped, 0) == second, "slot 1 decodes PasswordCodes1 alone");
    for (const auto& text : {first, second}) {
        Check(!text || text->size() == SettingsRecord::PasswordCodeCount,
              "a decoded password has 32 characters");
    }
    return first;
}

// A stored password that the writer can store comes back the same after trimming.
void CheckEncoderRoundTrip(const QString& trimmed) {
    for (const QChar character : trimmed) {
        // Characters beyond ASCII make the encoder search the whole code range: too slow here.
        if (character.unicode() > 127) {
            return;
        }
    }
    const auto codes = Attempt([&] { return EncodePassword(trimmed); });
    Check(codes.has_value() == !trimmed.isEmpty(), "the writer stores any ASCII password");
    if (codes) {
        SettingsRecord record;
        record.PasswordCodes0 = *codes;
        Check(platform::Trim(DecodeStoredPassword(record, 0)) == trimmed,
              "an encoded password decodes to itself");
    }
}

QString Changed(QString text, qsizetype position) {
    if (text.isEmpty()) {
        return QStringLiteral("x");
    }
    const qsizetype i = position % text.size();
    text[i] = QChar(char16_t(text.at(i).unicode() ^ 1));
    return text;
}

void CheckAccess(const std::optional<QString>& stored, const QByteArray& bytes) {
    // One iteration keeps the digest cheap; the comparison path is the production one.
    static const QString digest =
        MakeMasterDigest(kMasterPassword, QByteArrayLiteral("fuzz salt"), 1);
    AccessCheck check(digest);
    if (stored) {
        check.SetStoredPassword(*stored);
    } else {
        check.SetStoredPasswordUnavailable();
    }
    const QString base = stored.value_or(QString());
    const QString arbitrary = QString::fromUtf8(
        bytes.mid(SettingsRecord::TextGroup1Offset, SettingsRecord::TextSlotSize));
    const QString entries[] = {base,
                               base + u' ',
                               u' ' + base,
                               base.chopped(base.isEmpty() ? 0 : 1),
                               Changed(base, ByteAt(bytes, 17)),
                               kMasterPassword,
                               kMasterPassword.toUpper(),
                               kMasterPassword + u' ',
                               arbitrary};
    for (const QString& entry : entries) {
        const bool expected = entry == kMasterPassword || (stored && entry == *stored);
        Check(check.IsPasswordAccepted(entry, digest) == expected,
              "only the stored or the master password is accepted");
    }
    check.SetStoredPasswordUnavailable();
    Check(check.IsPasswordAccepted(base, digest) == (base == kMasterPassword),
          "an unreadable file accepts only the master password");
}

void CheckMasterDigest(const QByteArray& bytes) {
    const QString password = QString::fromUtf8(bytes.mid(40, 24));
    // Salts of 8 to 24 bytes: shorter ones make a malformed digest.
    const QByteArray salt = QByteArrayLiteral("saltsalt") + bytes.mid(24, 16);
    const QString digest = MakeMasterDigest(password, salt, 1);
    // HMAC would take a key with zero bytes added as the same key.
    Check(MasterDigestMatches(digest, password) == !password.contains(QChar::Null),
          "a digest matches its password unless that holds a zero character");
    Check(!MasterDigestMatches(digest, password + u'x'), "a digest matches nothing else");
    Check(!MasterDigestMatches(digest, password + QChar::Null),
          "a zero character added matches nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    for (const qsizetype offset : {0, 4}) {
        const qint32 value = Int32At(bytes, offset);
        CheckChr(value);
        CheckChr(qint16(value));
        CheckChr(quint16(value));
        CheckStoredCode(qint16(value));
        CheckStoredCode(qint16(value >> 16));
    }
    CheckMasterDigest(bytes);

    // Parsed straight from libFuzzer's buffer, which ends exactly at the input's last byte.
    const auto parsed = Attempt([&] {
        return ParseSettingsRecord(
            QByteArrayView(reinterpret_cast<const char*>(data), bytes.size()));
    });
    // The real file read costs three file opens: take it for one input in eight, chosen by
    // content so that a reproducer takes the same path.
    if (qHash(bytes) % 8 == 0) {
        const auto read = ReadThroughFile(bytes);
        Check(parsed.has_value() == read.has_value() && (!parsed || SameRecord(*parsed, *read)),
              "the file read and the parse agree");
    }
    if (!parsed) {
        CheckAccess(std::nullopt, bytes);
        return 0;
    }
    QByteArray rewritten = bytes;
    ReplacePasswordCodes0(rewritten, parsed->PasswordCodes0);
    Check(rewritten == bytes, "PasswordCodes0 round-trips through the writer");

    const auto decoded = CheckDecoding(*parsed, ByteAt(bytes, 16));
    const auto trimmed = decoded ? std::optional(platform::Trim(*decoded)) : std::nullopt;
    if (trimmed) {
        CheckEncoderRoundTrip(*trimmed);
    }
    CheckAccess(trimmed, bytes);
    return 0;
}
