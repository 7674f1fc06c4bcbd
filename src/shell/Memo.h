#pragma once
// A multi-line text box whose lines the program adds and counts one by one. An empty box holds no
// lines, and a box that was given one empty line holds one: the count is of lines added, not of
// rows drawn.

#include <QPlainTextEdit>
#include <QStringList>

class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    void clearLines();
    void addLine(const QString& line);
    void setLines(const QStringList& lines);
    QStringList lines() const;
    int lineCount() const;

private:
    bool m_empty = true;
    bool m_adding = false;
};
