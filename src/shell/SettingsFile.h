#pragma once
// Settings.ini: the three choices kept between runs (skin, download folder, store folder) and
// the upload permission. Code page 1251, CR LF, no sections; exactly four lines are written.

#include <QByteArray>
#include <QString>

#include <filesystem>

namespace korvala {

struct StoredSettings {
    QString skin;            // SkinDefault
    QString downloadFolder;  // ZipTempFolder
    QString storeFolder;     // StoreFolder
    bool allowUpload = true; // AllowUploadDC: written, never read back
};

// The four lines as they are written, in code page 1251 with CR LF.
QByteArray composeSettingsFile(const StoredSettings& settings);

// Writes the file through a temporary file renamed into place: a failed write leaves any earlier
// Settings.ini whole. Throws std::system_error with the system's message.
void writeSettingsFile(const std::filesystem::path& file, const StoredSettings& settings);

// The folder text with the folder separator appended unless it already ends with one;
// an empty text gives the separator alone.
QString CheckPath(const QString& path);

} // namespace korvala
