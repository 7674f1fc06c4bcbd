/*
 * Turns the central-database connection string into a ConnectionTarget. parseAdoPairs splits
 * ADO-style key=value text, and AdoKeys looks keys up case-insensitively. parseConnectionString
 * then picks SQL Server by Provider or server key, SQLite by Provider, or passes a raw ODBC string
 * straight through. For SQL Server the server, port, database and credentials are rebuilt into an
 * ODBC string quoted for the platform's driver, and passwords are gathered in secrets for masking.
 * Malformed input throws Failure with a reason; the file also maps database names to embedded
 * .sqlite files and builds the SQLite connection string.
 */
#include "account/ConnectionString.h"

#include "shell/Failure.h"

#include <QRegularExpression>

#include <optional>

namespace korvala::central {

namespace {

const QString kUnrecognised = QStringLiteral("Строка подключения к центральной базе данных не распознана");

// The message is the fixed prefix, a colon, the reason and a final full stop.
[[noreturn]] void reject(const QString& reason) {
    throw Failure(kUnrecognised + QStringLiteral(": ") + reason + u'.');
}

// Only these four characters count as blank, unlike QChar::isSpace.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString pathText(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

std::filesystem::path textPath(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

// Holds a reference, not a copy, so it must not outlive the vector it was given.
class AdoKeys {
public:
    explicit AdoKeys(const std::vector<std::pair<QString, QString>>& pairs) : m_pairs(pairs) {}

    // The last value of the first of `names` that is present.
    std::optional<QString> value(std::initializer_list<const char*> names) const {
        // Names are tried in priority order, and for each name the pairs are scanned from the end,
        // so "Server=a;Server=b" gives "b", while a "Data Source" listed first wins over any
        // "Server".
        for (const char* name : names) {
            for (auto it = m_pairs.rbegin(); it != m_pairs.rend(); ++it)
                if (it->first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return it->second;
        }
        return std::nullopt;
    }

    bool has(std::initializer_list<const char*> names) const { return value(names).has_value(); }

private:
    const std::vector<std::pair<QString, QString>>& m_pairs;
};

// SSPI, true or yes in any case count as true; anything else, empty included, is false.
bool isTrue(const QString& value) {
    const QString v = value.trimmed();
    return v.compare(u"SSPI", Qt::CaseInsensitive) == 0 || v.compare(u"true", Qt::CaseInsensitive) == 0 ||
           v.compare(u"yes", Qt::CaseInsensitive) == 0;
}

// "host", "host,port", "tcp:host,port", "host\instance"; "." and "(local)" are this computer.
void parseDataSource(const QString& dataSource, SqlServerLogin& login) {
    QString text = dataSource.trimmed();
    if (text.startsWith(u"tcp:", Qt::CaseInsensitive))
        text = text.mid(4);
    // The last comma splits off the port: "host,1433" gives port 1433 and host "host"; a
    // non-number, or a port outside 1 to 65535, is rejected.
    const qsizetype comma = text.lastIndexOf(u',');
    if (comma >= 0) {
        bool ok = false;
        const int port = text.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            reject(QStringLiteral("неверный номер порта сервера"));
        login.port = port;
        text = text.left(comma).trimmed();
    }
    if (text.isEmpty())
        reject(QStringLiteral("не указан сервер (Data Source)"));
    // These characters are the ODBC delimiters and blanks, so a host holding one could not be
    // written back into the ODBC string as given.
    for (QChar c : text)
        if (c.isSpace() || c == u';' || c == u'{' || c == u'}' || c == u'=')
            reject(QStringLiteral("недопустимое имя сервера"));
    // Both local spellings map to the IPv4 loopback address.
    if (text == u"." || text.compare(u"(local)", Qt::CaseInsensitive) == 0)
        text = QStringLiteral("127.0.0.1");
    login.host = text;
}

ConnectionTarget sqlServerTarget(const AdoKeys& keys) {
    SqlServerLogin login;
    const auto dataSource = keys.value({"Data Source", "Server", "Address", "Addr", "Network Address"});
    if (!dataSource)
        reject(QStringLiteral("не указан сервер (Data Source)"));
    parseDataSource(*dataSource, login);
    // An absent database, user or password becomes empty text; an empty database is left out of
    // the ODBC string.
    login.database = keys.value({"Initial Catalog", "Database"}).value_or(QString());
    login.user = keys.value({"User ID", "UID", "User"}).value_or(QString());
    login.password = keys.value({"Password", "PWD"}).value_or(QString());
    login.integratedSecurity = isTrue(keys.value({"Integrated Security", "Trusted_Connection"}).value_or(QString()));

    ConnectionTarget target;
    target.engine = Engine::SqlServer;
#ifdef _WIN32
    const OdbcQuoting quoting = OdbcQuoting::Microsoft;
#else
    const OdbcQuoting quoting = OdbcQuoting::FreeTds;
#endif
    target.odbcConnectionString = sqlServerOdbcString(login, sqlServerOdbcDriver(), quoting);
    // Only a non-empty password is recorded for masking.
    if (!login.password.isEmpty())
        target.secrets << login.password;
    return target;
}

ConnectionTarget sqliteTarget(const AdoKeys& keys) {
    // For SQLite, Data Source names the folder holding the .sqlite files, not a single file.
    const QString folder = keys.value({"Data Source"}).value_or(QString());
    if (folder.isEmpty())
        reject(QStringLiteral("не указана папка встроенной базы данных (Data Source)"));
    ConnectionTarget target;
    target.engine = Engine::Sqlite;
    target.folder = textPath(folder);
    return target;
}

ConnectionTarget odbcTarget(const QString& text) {
    ConnectionTarget target;
    target.engine = Engine::SqlServer;
    target.odbcConnectionString = text;
    // Matches each PWD or Password key at the start or after a semicolon, capturing either a
    // braced value up to the first '}' or a plain value up to the next ';'.
    static const QRegularExpression password(QStringLiteral(R"((?:^|;)\s*(?:PWD|Password)\s*=\s*(\{[^}]*\}|[^;]*))"),
                                             QRegularExpression::CaseInsensitiveOption);
    auto it = password.globalMatch(text);
    while (it.hasNext()) {
        QString value = it.next().captured(1).trimmed();
        if (value.startsWith(u'{') && value.endsWith(u'}'))
            value = value.mid(1, value.size() - 2);
        if (!value.isEmpty())
            target.secrets << value;
    }
    return target;
}

// A Driver or DSN key at the start or after a semicolon marks the text as ODBC.
bool looksLikeOdbc(const QString& text) {
    static const QRegularExpression key(QStringLiteral(R"((?:^|;)\s*(?:Driver|DSN)\s*=)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return key.match(text).hasMatch();
}

} // namespace

QString sqlServerOdbcDriver() {
#ifdef _WIN32
    return QStringLiteral("{SQL Server}");
#else
    return QStringLiteral("FreeTDS");
#endif
}

std::vector<std::pair<QString, QString>> parseAdoPairs(const QString& text) {
    std::vector<std::pair<QString, QString>> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Key: up to the first single '='; "==" stands for a '=' inside the key.
        QString key;
        bool sawEquals = false;
        while (i < n) {
            const QChar c = text.at(i);
            if (c == u'=') {
                // A doubled '=' joins the key: "a==b=c" gives key "a=b" and value "c".
                if (i + 1 < n && text.at(i + 1) == u'=') {
                    key += u'=';
                    i += 2;
                    continue;
                }
                sawEquals = true;
                ++i;
                break;
            }
            if (c == u';')
                break;
            key += c;
            ++i;
        }
        key = key.trimmed();
        // A segment without '=' is allowed only when it is blank.
        if (!sawEquals) {
            if (!key.isEmpty())
                reject(QStringLiteral("ожидался знак \"=\" после имени параметра"));
            ++i; // an empty pair: ";;" or a final ';'
            continue;
        }
        if (key.isEmpty())
            reject(QStringLiteral("пустое имя параметра"));

        // Blanks after the '=' are skipped before the value.
        while (i < n && isBlank(text.at(i)))
            ++i;
        QString value;
        // A quoted value runs to the matching quote, with a doubled quote standing for one:
        // 'it''s' gives it's.
        if (i < n && (text.at(i) == u'"' || text.at(i) == u'\'')) {
            const QChar quote = text.at(i++);
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == quote) {
                    if (i < n && text.at(i) == quote) {
                        value += quote;
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += c;
            }
            if (!closed)
                reject(QStringLiteral("незакрытая кавычка в значении параметра"));
            while (i < n && isBlank(text.at(i)))
                ++i;
            // After the closing quote only blanks may come before the ';' or the end.
            if (i < n && text.at(i) != u';')
                reject(QStringLiteral("лишние символы после кавычки в значении параметра"));
        } else {
            while (i < n && text.at(i) != u';')
                value += text.at(i++);
            // An unquoted value cannot hold ';' and is trimmed.
            value = value.trimmed();
        }
        ++i; // the ';' (or past the end)
        // Duplicates are kept in order, which AdoKeys relies on for its last-wins lookup.
        pairs.emplace_back(key, value);
    }
    return pairs;
}

QString odbcValue(const QString& value, OdbcQuoting quoting) {
    // Braces are needed for a ';' or '}', a leading '{', or a blank at either end; Microsoft
    // quoting turns "x}y" into "{x}}y}", and FreeTDS into "{x}y}".
    const bool needsBraces = value.contains(u';') || value.startsWith(u'{') || value.contains(u'}') ||
                             (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back())));
    if (!needsBraces)
        return value;
    if (quoting == OdbcQuoting::Microsoft)
        return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
    // FreeTDS ends a braced value at the first "};" and has no escape for it.
    if (value.contains(QStringLiteral("};")))
        throw Failure(QStringLiteral("Пароль или другое значение строки подключения содержит сочетание \"};\", "
                                     "которое драйвер FreeTDS не принимает."));
    return u'{' + value + u'}';
}

QString sqlServerOdbcString(const SqlServerLogin& login, const QString& driver, OdbcQuoting quoting) {
    // The driver name goes in as it is, without odbcValue.
    QString text = QStringLiteral("Driver=%1;").arg(driver);
    QString server = login.host;
    // Microsoft takes the port after a comma in Server, FreeTDS as a Port key: host db, port 1433
    // gives "Server=db,1433;" or "Server=db;Port=1433;".
    if (login.port > 0 && quoting == OdbcQuoting::Microsoft)
        server += u',' + QString::number(login.port);
    text += QStringLiteral("Server=%1;").arg(odbcValue(server, quoting));
    if (quoting == OdbcQuoting::FreeTds) {
        if (login.port > 0)
            text += QStringLiteral("Port=%1;").arg(login.port);
        text += QStringLiteral("TDS_Version=%1;").arg(QLatin1String(kTdsVersion));
    }
    if (!login.database.isEmpty())
        text += QStringLiteral("Database=%1;").arg(odbcValue(login.database, quoting));
    // Integrated security replaces UID and PWD; otherwise both are written, even when empty.
    if (login.integratedSecurity) {
        text += QStringLiteral("Trusted_Connection=Yes;");
    } else {
        text += QStringLiteral("UID=%1;").arg(odbcValue(login.user, quoting));
        text += QStringLiteral("PWD=%1;").arg(odbcValue(login.password, quoting));
    }
    return text;
}

ConnectionTarget parseConnectionString(const QString& connectionString) {
    const QString text = connectionString.trimmed();
    if (text.isEmpty())
        throw Failure(QStringLiteral("Строка подключения к центральной базе данных пуста."));

    std::vector<std::pair<QString, QString>> pairs;
    try {
        pairs = parseAdoPairs(text);
    } catch (const Failure&) {
        if (looksLikeOdbc(text)) // braced ODBC values need not follow ADO's quoting
            return odbcTarget(text);
        throw;
    }
    const AdoKeys keys(pairs);
    if (const auto provider = keys.value({"Provider"})) {
        const QString name = provider->trimmed();
        // Provider prefixes match in any case, so "SQLOLEDB.1" counts as SQL Server; SQLite needs
        // the whole name.
        const auto is = [&](const char* prefix) { return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); };
        if (is("SQLOLEDB") || is("SQLNCLI") || is("MSOLEDBSQL"))
            return sqlServerTarget(keys);
        if (name.compare(u"SQLite", Qt::CaseInsensitive) == 0)
            return sqliteTarget(keys);
        reject(QStringLiteral("неизвестный поставщик данных (Provider)"));
    }
    // Driver and DSN are checked before the server keys, since an ODBC string also carries Server.
    if (keys.has({"Driver", "DSN"}))
        return odbcTarget(text);
    if (keys.has({"Data Source", "Server", "Address", "Addr", "Network Address"}))
        return sqlServerTarget(keys);
    reject(QStringLiteral("не указаны ни поставщик данных, ни драйвер, ни сервер"));
}

const QStringList& centralDatabaseNames() {
    // Built once; the order is the order in which openSqlite attaches the files.
    static const QStringList names{QStringLiteral("ZarvikToolKit"), QStringLiteral("dbCurriculum"),
                                   QStringLiteral("dbExtraction"), QStringLiteral("dbDictionary"),
                                   QStringLiteral("dbCatalog")};
    return names;
}

std::filesystem::path embeddedDatabaseFile(const std::filesystem::path& folder, const QString& database) {
    // The checked name with ".sqlite" added is joined to the folder.
    return folder / textPath(checkedIdentifier(database) + QStringLiteral(".sqlite"));
}

QString embeddedConnectionString(const std::filesystem::path& folder) {
    const QString path = pathText(folder);
    // The folder is wrapped in double quotes with each inner quote doubled, the form parseAdoPairs
    // reads back, so a path holding ';' or '"' returns as the same folder.
    return QStringLiteral("Provider=SQLite;Data Source=\"%1\"")
        .arg(QString(path).replace(u'"', QStringLiteral("\"\"")));
}

} // namespace korvala::central
