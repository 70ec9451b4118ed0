#pragma once

#include "report/DesignerDocument.h"

#include <QScrollArea>
#include <QVariant>
#include <functional>

class QFormLayout;
class QLineEdit;

namespace report {

// Reads and writes one property of the template being designed.
template <typename T> struct DesignerAccessor {
    std::function<T(const ReportTemplate&)> get;
    std::function<void(ReportTemplate&, const T&)> set;
};

// The property panel: every property of the selected object, of the selected band, or of the
// page and report when nothing is selected. Each edit applies at once as an undo step (typing
// in one box is one step). Editors are named "prop_<property>" and labelled for screen readers.
class DesignerProperties : public QScrollArea {
    Q_OBJECT
public:
    DesignerProperties(DesignerDocument* document, QWidget* parent = nullptr);

    // Dataset names offered for a data band (the box stays editable).
    void setDatasetNames(const QStringList& names);
    void setTemplateFolder(const QString& folder) { templateFolder_ = folder; }

    // Puts the focus in the editor of that property, when shown.
    void focusProperty(const QString& key);

private:
    template <typename T> using Accessor = DesignerAccessor<T>;
    using Choices = QList<QPair<QString, int>>;

    void rebuild();
    void refresh();
    QString shapeOfSelection() const;

    void buildPage();
    void buildBand(int band);
    void buildObject(int band, int object);

    void addHeading(const QString& text);
    void addRow(const QString& label, QWidget* editor, QWidget* buddy = nullptr);
    void addText(const QString& key, const QString& label, Accessor<QString> value);
    void addMultiline(const QString& key, const QString& label, Accessor<QString> value);
    void addEditableChoice(const QString& key, const QString& label, const QStringList& items,
                           Accessor<QString> value);
    void addNumber(const QString& key, const QString& label, Accessor<double> value, double minimum = 0,
                   double maximum = 2000, const QString& suffix = QStringLiteral(" mm"));
    void addBool(const QString& key, const QString& label, Accessor<bool> value);
    void addChoice(const QString& key, const QString& label, const Choices& choices, Accessor<int> value);
    void addColour(const QString& key, const QString& label, Accessor<QColor> value, bool optional);
    void addPictureFile(const QString& key, const QString& label, Accessor<QString> value);

    template <typename T> void apply(const QString& key, const Accessor<T>& value, const T& newValue);

    DesignerDocument* document_;
    QStringList datasetNames_;
    QString templateFolder_;
    QWidget* panel_ = nullptr;
    QFormLayout* form_ = nullptr;
    QString builtShape_;
    bool applying_ = false; // an editor of the panel is applying its value
    QList<std::function<void()>> refreshers_;
};

} // namespace report
