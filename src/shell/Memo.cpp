/*
 * m_empty, not the document, says whether the box holds lines, since an empty document and one
 * empty line look alike. Program edits raise m_adding so the textChanged handler leaves m_empty to
 * them; user edits recompute it.
 */
#include "Memo.h"

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    // Text the user deletes down to nothing leaves no lines behind.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_adding)
            m_empty = document()->isEmpty();
    });
}

void Memo::clearLines() {
    m_adding = true;
    clear();
    m_adding = false;
    m_empty = true;
}

void Memo::addLine(const QString& line) {
    m_adding = true;
    if (m_empty)
        setPlainText(line);
    else
        appendPlainText(line);
    m_adding = false;
    m_empty = false;
}

void Memo::setLines(const QStringList& lines) {
    clearLines();
    if (lines.isEmpty())
        return;
    m_adding = true;
    setPlainText(lines.join(u'\n'));
    m_adding = false;
    m_empty = false;
}

QStringList Memo::lines() const {
    // An empty box gives an empty list, where splitting empty text would give one empty string.
    return m_empty ? QStringList() : toPlainText().split(u'\n');
}

int Memo::lineCount() const {
    return m_empty ? 0 : document()->blockCount();
}
