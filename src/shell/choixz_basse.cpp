#include "shell/choixz_basse.h"

#include "core/ClientPathFile.h"
#include "core/NewFolderFile.h"
#include "core/SiteFolder.h"
#include "kit/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSysInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The window's own messages, as the site's users know them.
const QString noSelectionMessage = QStringLiteral(" اختر قاعدة المعطيات من أجل العمل عليها.......؟ ");
const QString newFolderExistsMessage = QStringLiteral(" اسم هذا الملف موجود......؟");
const QString copyExistsMessage = QStringLiteral(" اسم هذا الملف موجود.....؟");
const QString noPathSelectionMessage = QStringLiteral("  حدد الملف من اجل نسخ المسار .....؟");
const QString clientPathWrittenMessage =
    QStringLiteral(" لقد تم انشاء مسار جهاز الزبون ") + QLatin1Char('\n') +
    QStringLiteral("من أجل الاتصال بقاعدة المعطيات السيرفر") + QLatin1Char('\n') +
    QStringLiteral("قم بنسخ ملف  (CH.txt) داخل مجلد الزيون....");

enum Column { NameColumn, SizeColumn, DateColumn };

// A folder name becomes a file name: nothing that leaves the data folder or that the file
// system refuses.
bool isUsableName(const QString& name) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            return false;
    return true;
}

// Sizes and dates read left to right inside the right-to-left list.
QString leftToRight(const QString& text) {
    return QChar(0x200E) + text + QChar(0x200E);
}

class FileItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Sizes and dates sort by value, not by their text.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : NameColumn;
        if (column == NameColumn)
            return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
        return data(column, Qt::UserRole).toLongLong() < other.data(column, Qt::UserRole).toLongLong();
    }
};

} // namespace

TF_choixz_base::TF_choixz_base(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_choixz_base"));
    setWindowTitle(tr("Dossier de Travail"));
    setFixedSize(528, 396);
    setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(15);
    setFont(font);

    ElShellList1 = new QTreeWidget;
    ElShellList1->setObjectName(QStringLiteral("ElShellList1"));
    ElShellList1->setAccessibleName(tr("Dossiers de travail"));
    ElShellList1->setHeaderLabels({tr("Nom"), tr("Taille"), tr("Modifié le")});
    ElShellList1->setRootIsDecorated(false);
    ElShellList1->setAlternatingRowColors(true);
    ElShellList1->setSelectionMode(QAbstractItemView::SingleSelection);
    ElShellList1->setSortingEnabled(true);
    ElShellList1->sortByColumn(NameColumn, Qt::AscendingOrder);
    ElShellList1->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    ElShellList1->header()->setSectionResizeMode(SizeColumn, QHeaderView::ResizeToContents);
    ElShellList1->header()->setSectionResizeMode(DateColumn, QHeaderView::ResizeToContents);
    ElShellList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(ElShellList1, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
    // Enter in the list opens the folder too, so the window is worked from the keyboard alone.
    ElShellList1->installEventFilter(this);

    auto makeButton = [this](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setMinimumHeight(32);
        return button;
    };
    cxButton2 = makeButton(QStringLiteral("cxButton2"), tr("Ouvrir"));
    SpeedButton8 = makeButton(QStringLiteral("SpeedButton8"), tr("Quitter"));
    cxButton3 = makeButton(QStringLiteral("cxButton3"), tr("Opérations"));
    cxButton1 = makeButton(QStringLiteral("cxButton1"), tr("créer le chemin de poste client"));
    auto* operations = new QMenu(cxButton3);
    operations->setObjectName(QStringLiteral("PopupMenu1"));
    createAction = operations->addAction(tr("Créer un Nouveau Dossier"));
    createAction->setObjectName(QStringLiteral("CreerDossier"));
    operations->addSeparator();
    duplicateAction = operations->addAction(tr("Dupliquer le Dossier Choisi"));
    duplicateAction->setObjectName(QStringLiteral("DupliquerDossier"));
    cxButton3->setMenu(operations);
    connect(createAction, &QAction::triggered, this, &TF_choixz_base::createFolder);
    connect(duplicateAction, &QAction::triggered, this, &TF_choixz_base::duplicateFolder);
    connect(cxButton2, &QPushButton::clicked, this, &TF_choixz_base::openSelected);
    connect(SpeedButton8, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxButton1, &QPushButton::clicked, this, &TF_choixz_base::writeClientPath);

    auto* top = new QHBoxLayout;
    top->addWidget(cxButton2);
    top->addWidget(cxButton3);
    top->addStretch();
    top->addWidget(SpeedButton8);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ElShellList1, 1);
    layout->addWidget(cxButton1);
    refreshList();
}

void TF_choixz_base::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refreshList();
    ElShellList1->setFocus();
}

bool TF_choixz_base::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ElShellList1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TF_choixz_base::dataFolder() const {
    return SiteFolder().dataDir();
}

void TF_choixz_base::refreshList() {
    const QString previous = selectedFile();
    ElShellList1->setSortingEnabled(false);
    ElShellList1->clear();
    const QFileInfoList files =
        QDir(dataFolder())
            .entryInfoList({QStringLiteral("*.TRV")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QLocale locale;
    for (const QFileInfo& file : files) {
        auto* item = new FileItem(ElShellList1);
        item->setText(NameColumn, file.fileName());
        item->setText(SizeColumn, leftToRight(locale.formattedDataSize(file.size())));
        item->setData(SizeColumn, Qt::UserRole, file.size());
        item->setText(DateColumn, leftToRight(locale.toString(file.lastModified(), QLocale::ShortFormat)));
        item->setData(DateColumn, Qt::UserRole, file.lastModified().toMSecsSinceEpoch());
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (file.fileName() == previous)
            item->setSelected(true);
    }
    ElShellList1->setSortingEnabled(true);
}

QString TF_choixz_base::selectedFile() const {
    const QList<QTreeWidgetItem*> selected = ElShellList1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(NameColumn);
}

void TF_choixz_base::error(const QString& text) {
    // No parent: the box stays on top of everything.
    kit::dialogs().message(nullptr, kit::DialogService::Icon::Critical,
                           QApplication::applicationDisplayName(), text);
}

void TF_choixz_base::openSelected() {
    const QString file = selectedFile();
    if (file.isEmpty()) {
        error(noSelectionMessage);
        ElShellList1->setFocus();
        return;
    }
    chosen_ = file;
    accept();
}

void TF_choixz_base::createFolder() {
    const QString source = SiteFolder().templateDatabase();
    // Without its template no folder can be made: say so before asking for a name.
    if (!QFileInfo::exists(source)) {
        error(tr("La base modèle %1 est introuvable : aucun dossier n'a été créé. "
                 "Relancez le programme, il la recrée à son démarrage.")
                  .arg(QDir::toNativeSeparators(source)));
        return;
    }
    copyUnderNewName(source, newFolderExistsMessage);
}

void TF_choixz_base::duplicateFolder() {
    const QString file = selectedFile();
    if (file.isEmpty()) {
        error(tr("Choisissez d'abord le dossier à dupliquer."));
        ElShellList1->setFocus();
        return;
    }
    copyUnderNewName(QDir(dataFolder()).filePath(file), copyExistsMessage);
}

void TF_choixz_base::copyUnderNewName(const QString& source, const QString& existsMessage) {
    kit::DialogService::InputOptions options;
    const auto answer = kit::dialogs().input(this, QStringLiteral("Saisse le mot de passe "),
                                             tr("Saisse le nom dossier"), QString(), options);
    if (!answer || answer->isEmpty())
        return;
    if (!isUsableName(*answer)) {
        error(tr("Ce nom ne peut pas servir de nom de dossier : évitez / \\ : * ? \" < > |."));
        return;
    }
    const QString target = QDir(dataFolder()).filePath(answer->toUpper() + QStringLiteral(".TRV"));
    if (QFileInfo::exists(target)) {
        error(existsMessage);
        return;
    }
    // The copy is made under a hidden name and renamed once whole: a program ended mid-way leaves
    // no half-copied folder in the list, and the rename never replaces a folder made meanwhile.
    QString problem;
    if (!QFileInfo::exists(source))
        error(tr("Le fichier %1 est introuvable : aucun dossier n'a été créé.")
                  .arg(QDir::toNativeSeparators(source)));
    else if (!NewFolderFile::copy(source, target, &problem))
        error(tr("Le dossier %1 n'a pas pu être créé dans %2 : %3")
                  .arg(QFileInfo(target).fileName(), QDir::toNativeSeparators(dataFolder()), problem));
    refreshList();
}

void TF_choixz_base::writeClientPath() {
    const QString file = selectedFile();
    if (file.isEmpty()) {
        error(noPathSelectionMessage);
        ElShellList1->setFocus();
        return;
    }
    const QString connection =
        QSysInfo::machineHostName() + QLatin1Char(':') + QDir(dataFolder()).filePath(file);
    if (!ClientPathFile::write(QDir::currentPath(), connection, file)) {
        error(tr("Impossible d'écrire le fichier %1 dans %2.")
                  .arg(ClientPathFile::writtenName(), QDir::currentPath()));
        return;
    }
    kit::dialogs().message(this, kit::DialogService::Icon::Information, QString(), clientPathWrittenMessage);
}
