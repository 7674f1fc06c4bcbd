/*
 * Builds Settings.ini as CP1251 bytes, writes them through the platform's atomic writer, and gives
 * folder texts a trailing separator.
 */
#include "SettingsFile.h"

#include "platform/platform.h"

namespace korvala {

QByteArray composeSettingsFile(const StoredSettings& settings) {
    // Example: skin Blue, folders C:\Tmp and D:\Store and upload allowed give SkinDefault=Blue,
    // ZipTempFolder=C:\Tmp, StoreFolder=D:\Store and AllowUploadDC=1, each line ended by CR LF.
    const QString text = QStringLiteral("SkinDefault=") + settings.skin + QStringLiteral("\r\n") +
                         QStringLiteral("ZipTempFolder=") + settings.downloadFolder + QStringLiteral("\r\n") +
                         QStringLiteral("StoreFolder=") + settings.storeFolder + QStringLiteral("\r\n") +
                         QStringLiteral("AllowUploadDC=") + (settings.allowUpload ? u'1' : u'0') +
                         QStringLiteral("\r\n");
    return QByteArray::fromStdString(platform::utf8ToCp1251(text.toStdString()));
}

void writeSettingsFile(const std::filesystem::path& file, const StoredSettings& settings) {
    const QByteArray bytes = composeSettingsFile(settings);
    platform::writeFileAtomically(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString CheckPath(const QString& path) {
    // With a backslash separator, "C:\Tmp" becomes "C:\Tmp\", and "C:\Tmp\" is returned as it is.
    const QChar separator = QChar::fromLatin1(platform::folderSeparator());
    if (path.endsWith(separator))
        return path;
    return path + separator;
}

} // namespace korvala
