#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace kit {
class Grid;
class TextBox;
} // namespace kit

namespace orders {

class PartSearch;

// What the picking windows share: the search box over the parts catalogue with its result list,
// shown only while the latest search has rows, "Annuler" and "Bibliotheque". Each window says
// where the list goes and what picking a row does.
class PartPicker : public QDialog {
    Q_OBJECT
public:
    ~PartPicker() override;

    kit::TextBox* searchBox() const { return searchBox_; }
    kit::Grid* resultList() const { return list_; }
    PartSearch* search() const { return search_; }
    da::Dataset* results() const;
    bool isListShown() const;

public slots:
    // Opens the parts catalogue and searches again with the same text.
    void openLibrary();

protected:
    PartPicker(da::Connection& connection, const QString& className, QWidget* parent);

    // The search box under its caption, ready to be placed in the window's layout.
    QWidget* buildSearchBox(const QString& caption);
    // The result list, a child of the window that the window positions.
    void buildResultList();
    QPushButton* button(const QString& objectName, const QString& caption);

    // "Annuler" (closes), "Bibliotheque" (opens the catalogue) and "Valider", whose action is the
    // window's own. Made before the window's boxes so that they come first in the focus order.
    struct CommandButtons {
        QPushButton* cancel;
        QPushButton* library;
        QPushButton* validate;
    };
    CommandButtons addCommandButtons();
    // "Annuler" and "Bibliotheque" along the top, the window's boxes, "Valider" centred below.
    void layOutWindow(const CommandButtons& buttons, QLayout* boxes);

    // Enter in the list, and a double click on one of its rows.
    virtual void enterInList() = 0;
    virtual void doubleClickInList() {}
    // Where the list lies over the window while it is shown.
    virtual QRect listGeometry() const = 0;

    // Sets the search text as a pick does: the rows follow, the list stays hidden.
    void setTextWithoutList(const QString& text);
    void hideList();
    void focusSearchBox();

    da::Connection& connection() const { return connection_; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onResults(quint64 request, int rows);
    void moveIntoList();

    da::Connection& connection_;
    PartSearch* search_;
    kit::TextBox* searchBox_ = nullptr;
    kit::Grid* list_ = nullptr;
    quint64 quietRequest_ = 0; // a pick's search: its rows never show the list
    bool intoListWhenShown_ = false;
};

} // namespace orders
