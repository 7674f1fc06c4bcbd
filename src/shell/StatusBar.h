#pragma once
// A status bar of fixed panels, addressed by number as the windows use them.

#include <QLabel>
#include <QStatusBar>
#include <vector>

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr) : QStatusBar(parent) { setSizeGripEnabled(false); }

    // Lays out `widths.size()` panels; a width of 0 lets the panel take the rest.
    void setPanels(const std::vector<int>& widths) {
        for (QLabel* panel : m_panels)
            delete panel;
        m_panels.clear();
        for (int width : widths) {
            auto* panel = new QLabel(this);
            panel->setFrameShape(QFrame::Panel);
            panel->setFrameShadow(QFrame::Sunken);
            if (width > 0)
                panel->setFixedWidth(width);
            addWidget(panel, width > 0 ? 0 : 1);
            m_panels.push_back(panel);
        }
    }

    QString panelText(int index) const { return m_panels.at(static_cast<std::size_t>(index))->text(); }
    void setPanelText(int index, const QString& text) { m_panels.at(static_cast<std::size_t>(index))->setText(text); }

private:
    std::vector<QLabel*> m_panels;
};
