#pragma once
// A fresh embedded central database in a temporary folder, and direct access to its files for checks.

#include "DemoData.h"
#include "account/ConnectionString.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <filesystem>

namespace korvala::testing {

// Runs statements on one database file directly, outside the layer under test.
class DirectDatabase {
public:
    DirectDatabase(const std::filesystem::path& folder, const QString& database)
        : m_name(QStringLiteral("direct-") + database + QString::number(++s_counter)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QString::fromStdU16String(central::embeddedDatabaseFile(folder, database).u16string()));
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
    }
    DirectDatabase(const DirectDatabase&) = delete;
    DirectDatabase& operator=(const DirectDatabase&) = delete;
    ~DirectDatabase() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Runs a statement with bound values; the query is left on its result.
    QSqlQuery exec(const QString& text, const QVariantList& values = {}) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(text))
            ADD_FAILURE() << text.toStdString() << ": " << query.lastError().text().toStdString();
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            ADD_FAILURE() << text.toStdString() << ": " << query.lastError().text().toStdString();
        return query;
    }

    // The first column of the first row.
    QVariant scalar(const QString& text, const QVariantList& values = {}) {
        QSqlQuery query = exec(text, values);
        return query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
    static inline int s_counter = 0;
};

class CentralDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = std::filesystem::path(m_dir.path().toStdU16String()) / "central";
        institution::createDemoDatabases(m_folder);
        m_connectionString = central::embeddedConnectionString(m_folder);
    }

    DirectDatabase accounts() { return DirectDatabase(m_folder, QStringLiteral("ZarvikToolKit")); }

    const QString m_database = QStringLiteral("ZarvikToolKit");
    QTemporaryDir m_dir;
    std::filesystem::path m_folder;
    QString m_connectionString;
};

} // namespace korvala::testing
