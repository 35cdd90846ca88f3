#pragma once
// The report designer: bands stacked as they print, items placed on a 1 mm
// grid, a property editor, a field list of the data sets as they stand (drag
// a field onto a band), undo and redo, files, and a preview of the design.
// The scene's objects only mirror the model; every edit is one undo step
// holding the design before and after.

#include "reports/datasource.h"
#include "reports/model.h"
#include "reports/properties.h"

#include <QDialog>
#include <QGraphicsView>
#include <QTreeWidget>
#include <functional>

class QComboBox;
class QGraphicsScene;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QUndoStack;

namespace tarvel::ui {
class Prompter;
}

namespace tarvel::reports {

class ReportDesigner;

// The field list: window-qualified data sets with their fields; dragging a
// field carries "[Window.DataSet.FIELD]".
class FieldTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit FieldTree(QWidget *parent = nullptr);
    void fill(const DataSetRegistry &registry);
    // What dragging the item carries (nullptr for a data set row).
    QMimeData *dragData(QTreeWidgetItem *item) const { return mimeData({item}); }

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
};

class DesignerView : public QGraphicsView {
    Q_OBJECT
public:
    DesignerView(ReportDesigner *designer, QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    ReportDesigner *m_designer;
};

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // `window` and `title` are the component's: the preview resolves names as the component would.
    ReportDesigner(const Report &design, const QString &fileName, const DataSetRegistry &registry,
                   const QString &window, const QString &title, ui::Prompter &prompter, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const Report &design() const { return m_design; }
    const QString &fileName() const { return m_fileName; }
    QUndoStack *undoStack() const { return m_undo; }
    QGraphicsScene *scene() const { return m_scene; }
    DesignerView *view() const { return m_view; }
    FieldTree *fieldTree() const { return m_fields; }
    int pageIndex() const { return m_page; }
    void setPageIndex(int page);

    // --- commands (the menus run these) ---
    void newDesign();
    bool openFile(const QString &fileName); // false (reported, design kept) when refused
    bool saveTo(const QString &fileName);   // false (reported) when it cannot be written
    bool save();                            // to the design's file, or asks for one
    bool saveAs();
    void addPage();
    void addBand(BandType type);
    // Adds an item at a point of the scene (mm) in the band under it, or in the
    // selected band, or the first band. Returns false when there is no band.
    bool addItem(ItemKind kind, QPointF scenePos = QPointF(-1, -1));
    bool insertField(const QString &text, QPointF scenePos);
    void deleteSelection();
    enum class Align { Left, Right, Top, Bottom, SameWidth, SameHeight, ToGrid };
    void align(Align how);
    void preview();

    // --- selection: (band, item); item -1 = the band itself; empty = the page ---
    using Key = QPair<int, int>;
    void select(const QList<Key> &keys);
    QList<Key> selection() const;
    QPointF itemScenePos(int band, int item) const; // top-left in scene mm
    QRectF bandSceneRect(int band) const;

    // --- property editor ---
    QStringList propertyNames() const;
    QVariant propertyValue(const QString &name) const;
    bool setPropertyValue(const QString &name, const QVariant &value);

    // Replaces the design as one undo step.
    void commit(const Report &after, const QString &what);
    // Called by the scene objects when a drag or resize ended.
    void graphicsChanged();
    // Used by undo and redo.
    void applyDesign(const Report &design);

    static double gridMm() { return 1.0; }
    static double snap(double v) { return std::round(v / gridMm()) * gridMm(); }

protected:
    void reject() override;

private:
    void buildMenus(QLayout *layout);
    void rebuildScene();
    void refreshProperties();
    void refreshTitle();
    QList<PropertyDef> propertyDefs() const;
    int bandAt(QPointF scenePos) const;
    bool placeItem(ItemKind kind, QPointF scenePos, Report &r, Key *key);
    Page &page(Report &r) const { return r.pages[m_page]; }
    const Page &page() const { return m_design.pages.at(m_page); }
    void propertyEdited(QTableWidgetItem *item);
    bool confirmDiscard();

    Report m_design;
    QString m_fileName;
    const DataSetRegistry &m_registry;
    QString m_window;
    QString m_title;
    ui::Prompter &m_prompter;
    int m_page = 0;

    QGraphicsScene *m_scene;
    DesignerView *m_view;
    FieldTree *m_fields;
    QTableWidget *m_props;
    QComboBox *m_pageBox;
    QLabel *m_status;
    QUndoStack *m_undo;
    QList<Key> m_selection;
    QList<double> m_bandTops; // scene y of each band of the page
    bool m_rebuilding = false;
    bool m_fillingProps = false;
};

} // namespace tarvel::reports
