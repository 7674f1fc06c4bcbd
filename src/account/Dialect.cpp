/*
 * Builds the engine-specific fragments that statements splice into their text, choosing each one
 * by m_engine alone. Database and table names go through checkedIdentifier before they are written
 * in. Column expressions and row counts are inserted as the caller gives them.
 */
#include "account/Dialect.h"

#include "shell/Failure.h"

#include <utility>

namespace korvala::central {

bool isIdentifier(const QString& name) {
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit is accepted only after the first character, so "t_2" passes and "2t" fails at
        // index 0. Any character outside ASCII letters, digits and '_' fails.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString checkedIdentifier(const QString& name) {
    // The message quotes at most the first 128 characters of the rejected name.
    if (!isIdentifier(name))
        throw Failure(QStringLiteral("Недопустимое имя базы данных или таблицы: \"%1\"").arg(name.left(128)));
    return name;
}

Dialect::Dialect(Engine engine, QString homeDatabase) : m_engine(engine), m_home(std::move(homeDatabase)) {}

QString Dialect::table(const QString& database, const QString& table) const {
    checkedIdentifier(database);
    checkedIdentifier(table);
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("[%1].dbo.[%2]").arg(database, table);
    // Exact, case-sensitive match with the home database. With home "Main", ("Main", "Users")
    // gives Users and ("Other", "Users") gives Other.Users.
    if (database == m_home)
        return table;
    return database + u'.' + table;
}

QString Dialect::noLock() const {
    return m_engine == Engine::SqlServer ? QStringLiteral(" WITH (NOLOCK)") : QString();
}

QString Dialect::now() const {
    return m_engine == Engine::SqlServer ? QStringLiteral("GETDATE()") : QStringLiteral("datetime('now','localtime')");
}

QString Dialect::nowPlusDays(int days) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("DATEADD(day, %1, GETDATE())").arg(days);
    // The sign is written only for non-negative days, because a negative number already carries
    // its '-': 5 gives '+5 days', -3 gives '-3 days', 0 gives '+0 days'.
    return QStringLiteral("datetime('now','localtime','%1%2 days')").arg(days < 0 ? "" : "+").arg(days);
}

QString Dialect::seasonText(const QString& yearColumn, const QString& monthColumn) const {
    if (m_engine == Engine::SqlServer)
        return QStringLiteral("CONVERT(varchar(4), %1) + '-' + CONVERT(varchar(2), %2)").arg(yearColumn, monthColumn);
    return QStringLiteral("CAST(%1 AS TEXT) || '-' || CAST(%2 AS TEXT)").arg(yearColumn, monthColumn);
}

QString Dialect::textParameter() const {
    return m_engine == Engine::SqlServer ? QStringLiteral("CAST(? AS nvarchar(max))") : QStringLiteral("?");
}

QString Dialect::top(int rows) const {
    return m_engine == Engine::SqlServer ? QStringLiteral("TOP (%1) ").arg(rows) : QString();
}

QString Dialect::limit(int rows) const {
    return m_engine == Engine::Sqlite ? QStringLiteral(" LIMIT %1").arg(rows) : QString();
}

} // namespace korvala::central
