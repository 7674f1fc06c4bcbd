#pragma once
// The folder chooser: a tree of the computer's folders and the chosen path. Nothing in the program
// opens it; it belongs to the settings window.

#include "ui_ChoosePath.h"

#include <QDialog>

class QFileSystemModel;

class TFChoosePath : public QDialog, public Ui::TFChoosePath {
    Q_OBJECT
public:
    explicit TFChoosePath(QWidget* parent = nullptr);

    void ShellTreeView1Click(const QModelIndex& index);
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFileSystemModel* m_folders = nullptr;
};
