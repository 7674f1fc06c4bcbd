#pragma once
// A test seam for an action that reaches outside the program (an error box, a browser): while
// recording, the action is not taken and its text is collected instead.

#include <QString>
#include <QStringList>

#include <utility>

namespace korvala {

class RecordingSeam {
public:
    // True when the text was recorded and the action is to be skipped.
    bool record(const QString& text) {
        if (m_on)
            m_texts << text;
        return m_on;
    }
    void start() {
        m_on = true;
        m_texts.clear();
    }
    void stop() {
        m_on = false;
        m_texts.clear();
    }
    QStringList take() { return std::exchange(m_texts, {}); }

private:
    bool m_on = false;
    QStringList m_texts;
};

} // namespace korvala
