#pragma once
// The settings window: never shown by the program, it holds the settings the windows share: the
// current skin (ComboBox2), the signed-in student's id (UserID), the central database's name, the
// branch code, the process environment (Vardata) and the routines of the settings and skin files.

#include "ui_Settings.h"

#include <QString>
#include <QWidget>

class TFSettings : public QWidget, public Ui::TFSettings {
    Q_OBJECT
public:
    explicit TFSettings(QWidget* parent = nullptr);

    QString DatabaseName;
    QString PRZCode;

    // Settings.ini
    bool SaveSettings();
    QString LoadSettings(const QString& key);
    void AllLoadSettings();
    static QString CheckPath(const QString& path);

    // Skins
    QString LoadSkin(const QString& key, const QString& skinName);
    static QString SkinNameFromFile(const QString& fileName);

    // Server event log: one row of StudentLog per event; a row that cannot be written is dropped quietly.
    void Sendlog(const QString& text);
    static QString Replace(const QString& text, const QString& search, const QString& replacement);

    // Environment
    // The process environment, one NAME=VALUE per line, each converted from the OEM code page.
    static void GetEnvironmentList(Memo* list);
    // OEM (CP866) bytes to ANSI (CP1251) bytes of the same length.
    static QByteArray DosToWin(const QByteArray& text);

    // Handlers
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void Label6Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
