#include "toolkit/qt/qt_window.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include "toolkit/qt/qt_canvas.hpp"

namespace polycryst::toolkit::qt {

namespace {

QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Labels, images and paint boxes draw on their parent; every other control is a window
// of its own and stays in front of them.
constexpr int FrameMilliseconds = 16;

bool IsGraphic(Kind kind) { return kind == Kind::Label || kind == Kind::Image || kind == Kind::PaintBox; }

// The picture's own bytes when Qt can take its rows as they are.
QImage ImageOf(const Picture& picture) {
  const int w = picture.Width();
  const int h = picture.Height();
  const std::size_t stride = picture.Stride();
  const std::uint8_t* bytes = picture.Bytes().data();
  if (stride % 4 == 0) return QImage(bytes, w, h, static_cast<qsizetype>(stride), QImage::Format_RGB888);
  QImage copy(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y) std::memcpy(copy.scanLine(y), bytes + static_cast<std::size_t>(y) * stride, stride);
  return copy;
}

class ImageWidget final : public QWidget {
 public:
  ImageWidget(const Control& control, QWidget* parent) : QWidget(parent), control_(control) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const Picture& picture = control_.picture;
    if (picture.Width() <= 0 || picture.Height() <= 0) return;
    QPainter painter(this);
    painter.drawImage(0, 0, ImageOf(picture));
  }

 private:
  const Control& control_;
};

class PaintBoxWidget final : public QWidget {
 public:
  PaintBoxWidget(Form& form, Control& control, QWidget* parent) : QWidget(parent), form_(form), control_(control) {}

 protected:
  // Qt paints on its own schedule too (exposure, a page shown): the handler always draws.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QtCanvas canvas(painter, width(), height());
    form_.Paint(control_, canvas);
  }

 private:
  Form& form_;
  Control& control_;
};

void ShapeGrid(const Control& control, QTableWidget& grid);

constexpr int BelowPagesMargin = 6;  // under the lowest control below the pages

QTableWidget* MakeGrid(const Control& control, QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  // Sizes come from the layout, however small.
  grid->horizontalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setTextElideMode(Qt::ElideNone);
  grid->setTabKeyNavigation(false);  // Tab leaves the table for the next control
  ShapeGrid(control, *grid);
  return grid;
}

// The grid's rows and columns as the model has them, every cell an item.
void ShapeGrid(const Control& control, QTableWidget& grid) {
  grid.setRowCount(control.rows);
  grid.setColumnCount(control.columns);
  for (int row = 0; row < control.rows; ++row) {
    for (int column = 0; column < control.columns; ++column) {
      if (grid.item(row, column) != nullptr) continue;
      auto* item = new QTableWidgetItem;
      const bool choosable = control.selectsRows && row > 0;
      item->setFlags(choosable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
      if (row == 0) item->setBackground(ToQColor(ButtonFaceColour));
      grid.setItem(row, column, item);
    }
  }
}

// The row the model has chosen, shown as chosen; a grid that selects rows lets the
// user choose one with a click or the arrow keys.
void MirrorSelection(const Control& control, QTableWidget& grid) {
  const QSignalBlocker block(grid);
  const QSignalBlocker blockSelection(grid.selectionModel());
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(control.selectsRows ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
  if (control.selectedRow > 0 && control.selectedRow < grid.rowCount()) {
    grid.setCurrentCell(control.selectedRow, std::max(grid.currentColumn(), 0));
    grid.selectRow(control.selectedRow);
  } else {
    grid.clearSelection();
  }
  grid.viewport()->update();  // the view was not told: its signals were blocked
}

QPlainTextEdit* MakeMemo(QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setWordWrapMode(QTextOption::WordWrap);
  memo->setTabChangesFocus(true);  // Tab leaves the memo, as it does every other control
  return memo;
}

QTabWidget* TabsOfPage(QWidget* page) {
  // A page lives in the tab widget's stack.
  for (QWidget* w = page->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs;
  }
  return nullptr;
}

// What the tab bar and the frame take around a page, as Qt lays them out for this
// style, font and set of tabs. A hidden tab widget defers its layout until it is shown,
// so a copy is shown where nothing sees it, measured and dropped.
QSize TabDecoration(const QTabWidget& tabs, QSize page) {
  QTabWidget probe;
  probe.setAttribute(Qt::WA_DontShowOnScreen);
  probe.setFont(tabs.font());
  probe.setTabPosition(tabs.tabPosition());
  for (int i = 0; i < tabs.count(); ++i) probe.addTab(new QWidget, tabs.tabText(i));
  probe.resize(page);
  probe.show();
  const QWidget* current = probe.currentWidget();
  return current != nullptr ? probe.size() - current->size() : QSize();
}

// Children of a group box are placed from its top edge, below a caption that sits in
// the frame's top line. Fusion puts the caption above a frame that starts a line
// lower, through the children; the frame is moved up to the caption's middle.
void StyleGroupBox(const Control& control, QWidget* widget) {
  if (control.kind != Kind::GroupBox) return;
  const int middle = std::max(control.font.height / 2, 1);
  widget->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid rgb(180, 180, 180); border-radius: 2px;"
                                       " margin-top: %1px; padding-top: 0px; }"
                                       " QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                       " left: 7px; padding: 0px 2px; }")
                            .arg(middle));
}

// Radios and check boxes as the layout was drawn for: a 13-pixel indicator with the
// text 4 pixels beside it. Fusion's are wider, and "4" would run into "5".
void StyleIndicator(const Control& control, QWidget* widget) {
  const char* type = control.kind == Kind::Radio ? "QRadioButton" : control.kind == Kind::CheckBox ? "QCheckBox" : nullptr;
  if (type == nullptr) return;
  widget->setStyleSheet(QStringLiteral("%1 { spacing: 4px; } %1::indicator { width: 13px; height: 13px; }").arg(QLatin1String(type)));
}

// A table column: its layout width, or wider where a cell's text needs it (with room
// for the item delegate's margins and the grid line).
void FitColumn(const Control& control, QTableWidget& grid, int column) {
  const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
  const auto i = static_cast<std::size_t>(column);
  int width = i < control.columnWidths.size() ? control.columnWidths[i] : grid.columnWidth(column);
  for (int row = 0; row < grid.rowCount(); ++row) {
    if (const QTableWidgetItem* item = grid.item(row, column)) {
      width = std::max(width, QFontMetrics(item->font()).horizontalAdvance(item->text()) + margins);
    }
  }
  grid.setColumnWidth(column, width);
}

// Qt's fonts, frames and indicators take more room than the layout's design gave: a
// control whose text needs more grows to the right, a wrapping label downwards too;
// positions stay. A label without wrapping is sized to its text, as labels are.
void FitToText(const Control& control, QWidget* widget) {
  const QFontMetrics metrics(widget->font());
  switch (control.kind) {
    case Kind::Label: {
      if (!control.wordWrap) {
        widget->resize(widget->sizeHint());
        break;
      }
      auto* label = static_cast<QLabel*>(widget);
      const int margins = widget->width() - label->contentsRect().width();
      int width = control.width;
      for (const QString& word : ToQString(control.text).split(u' ', Qt::SkipEmptyParts)) {
        width = std::max(width, metrics.horizontalAdvance(word) + margins);
      }
      widget->resize(width, std::max(control.height, label->heightForWidth(width)));
      break;
    }
    case Kind::Radio:
    case Kind::CheckBox: {
      const QSize need = widget->sizeHint();
      widget->resize(std::max(control.width, need.width()), std::max(control.height, need.height()));
      break;
    }
    case Kind::Button:
    case Kind::BitButton: {
      const int frame = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
      const int need = metrics.horizontalAdvance(ToQString(control.text)) + 2 * frame + 2;
      widget->resize(std::max(control.width, need), control.height);
      break;
    }
    case Kind::GroupBox: {
      auto* box = static_cast<QGroupBox*>(widget);
      const QRect title = GroupBoxTitle(*box);
      // The caption's start stays; the frame reaches past its end.
      const int need = title.left() + metrics.horizontalAdvance(box->title()) + title.left();
      widget->resize(std::max(control.width, need), control.height);
      break;
    }
    case Kind::StringGrid: {
      auto* grid = static_cast<QTableWidget*>(widget);
      for (int column = 0; column < grid->columnCount(); ++column) FitColumn(control, *grid, column);
      break;
    }
    default: break;
  }
}

}  // namespace

QRect GroupBoxTitle(const QGroupBox& box) {
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.lineWidth = 1;
  option.textAlignment = box.alignment();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
}

class QtWindow::Hook final : public QObject {
 public:
  explicit Hook(QtWindow& window) : window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    return window_.FilterEvent(watched, event) || QObject::eventFilter(watched, event);
  }

 private:
  QtWindow& window_;
};

QtWindow::QtWindow(Form& form, Size designPageSize) : form_(form), hook_(std::make_unique<Hook>(*this)) {
  frame_ = new QTimer(hook_.get());
  frame_->setSingleShot(true);
  frame_->setTimerType(Qt::PreciseTimer);
  frame_->setInterval(FrameMilliseconds);
  QObject::connect(frame_, &QTimer::timeout, hook_.get(), [this] { PaintFrame(); });
  for (const auto& c : form_.Controls()) Create(*c);
  if (top_ == nullptr) top_ = std::make_unique<QWidget>();

  ReplayState(form_, *this);

  // Creation order already stacks a later widget over an earlier one; this lifts the
  // windowed controls over the graphic ones and keeps their own order.
  for (const auto& c : form_.Controls()) {
    if (IsGraphic(c->kind) || c->kind == Kind::Window || c->kind == Kind::Page) continue;
    if (QWidget* w = WidgetOf(*c)) w->raise();
  }

  FitWindow(designPageSize);
  ApplyTabOrder();

  top_->installEventFilter(hook_.get());
  for (QWidget* child : top_->findChildren<QWidget*>()) child->installEventFilter(hook_.get());
  for (const auto& c : form_.Controls()) Connect(*c, WidgetOf(*c));
  form_.SetObserver(this);
}

void QtWindow::RequestFrame(const Control& control) {
  if (std::find(framePending_.begin(), framePending_.end(), &control) == framePending_.end()) {
    framePending_.push_back(&control);
  }
  if (!frame_->isActive()) frame_->start();
}

void QtWindow::PaintFrame() {
  for (const Control* c : framePending_) {
    if (QWidget* w = WidgetOf(*c)) w->update();  // Qt merges them into one paint
  }
  framePending_.clear();
}

QtWindow::~QtWindow() {
  form_.SetObserver(nullptr);
  hook_.reset();  // disconnects every handler and takes the timers
  top_.reset();
}

QWidget* QtWindow::WidgetOf(const Control& control) const {
  const auto it = widgets_.find(&control);
  return it == widgets_.end() ? nullptr : it->second;
}

Control* QtWindow::ControlOf(QWidget* widget) const {
  const auto it = controls_.find(widget);
  return it == controls_.end() ? nullptr : it->second;
}

void QtWindow::Create(Control& control) {
  QWidget* parent = control.parent != nullptr ? WidgetOf(*control.parent) : nullptr;
  if (parent == nullptr) parent = top_.get();
  QWidget* widget = nullptr;
  switch (control.kind) {
    case Kind::Window:
      top_ = std::make_unique<QWidget>();
      widget = top_.get();
      break;
    case Kind::PageControl: widget = new QTabWidget(parent); break;
    case Kind::Page: {
      widget = new QWidget;
      if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
        tabs->addTab(widget, ToQString(control.text));
      } else {
        widget->setParent(parent);
      }
      break;
    }
    case Kind::Label: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(control.wordWrap);
      widget = label;
      break;
    }
    case Kind::Button:
    case Kind::BitButton: {
      auto* button = new QPushButton(parent);
      button->setAutoDefault(false);  // Enter is routed by the model
      widget = button;
      break;
    }
    case Kind::Radio: {
      auto* radio = new QRadioButton(parent);
      radio->setAutoExclusive(false);  // the model unchecks the siblings
      widget = radio;
      break;
    }
    case Kind::CheckBox: widget = new QCheckBox(parent); break;
    case Kind::Edit: widget = new QLineEdit(parent); break;
    case Kind::GroupBox: widget = new QGroupBox(parent); break;
    case Kind::Image: widget = new ImageWidget(control, parent); break;
    case Kind::PaintBox: widget = new PaintBoxWidget(form_, control, parent); break;
    case Kind::StringGrid: widget = MakeGrid(control, parent); break;
    case Kind::Memo: widget = MakeMemo(parent); break;
    case Kind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);  // the status line beside it says how far
      widget = bar;
      break;
    }
    case Kind::Timer: {
      auto* timer = new QTimer(hook_.get());
      timer->setTimerType(Qt::PreciseTimer);
      timers_[&control] = timer;
      return;
    }
  }
  if (!control.accessibleName.empty()) widget->setAccessibleName(ToQString(control.accessibleName));
  widgets_[&control] = widget;
  controls_[widget] = &control;
}

void QtWindow::Connect(Control& control, QWidget* widget) {
  Control* c = &control;
  switch (control.kind) {
    case Kind::PageControl: {
      auto* tabs = static_cast<QTabWidget*>(widget);
      QObject::connect(tabs, &QTabWidget::currentChanged, hook_.get(), [this, c](int index) {
        if (index >= 0) form_.SetPageIndex(*c, index);
      });
      break;
    }
    case Kind::Button:
    case Kind::BitButton:
      QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, hook_.get(),
                       [this, c] { form_.Click(*c); });
      break;
    case Kind::Radio:
    case Kind::CheckBox: {
      auto* button = static_cast<QAbstractButton*>(widget);
      // Qt has already toggled the widget; the model decides what the click means and
      // reports the outcome, which lands back here through the mirror.
      QObject::connect(button, &QAbstractButton::clicked, hook_.get(), [this, c, button] {
        {
          const QSignalBlocker block(button);
          button->setChecked(c->checked);
        }
        form_.Click(*c);
      });
      break;
    }
    case Kind::Edit:
      QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, hook_.get(),
                       [this, c](const QString& text) { form_.SetText(*c, text.toStdString()); });
      break;
    case Kind::Memo: {
      auto* memo = static_cast<QPlainTextEdit*>(widget);
      QObject::connect(memo, &QPlainTextEdit::textChanged, hook_.get(),
                       [this, c, memo] { form_.SetText(*c, memo->toPlainText().toStdString()); });
      break;
    }
    case Kind::StringGrid: {
      // A click or an arrow key selects a row; the model has the last word (the fixed
      // row 0 is never chosen, and a click there leaves the choice as it was).
      auto* grid = static_cast<QTableWidget*>(widget);
      QObject::connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, hook_.get(), [this, c, grid] {
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        const int row = rows.isEmpty() ? 0 : rows.front().row();
        if (row >= 1) form_.SelectRow(*c, row);
        if (row != c->selectedRow) MirrorSelection(*c, *grid);
      });
      break;
    }
    case Kind::Timer: {
      const auto it = timers_.find(c);
      if (it != timers_.end()) QObject::connect(it->second, &QTimer::timeout, hook_.get(), [this, c] { form_.Tick(*c); });
      break;
    }
    default: break;
  }
}

void QtWindow::ControlChanged(Control& control, Change change) { Mirror(control, change); }

void QtWindow::CellChanged(Control& control, int column, int row) {
  auto* grid = qobject_cast<QTableWidget*>(WidgetOf(control));
  if (grid == nullptr || row >= grid->rowCount() || column >= grid->columnCount()) return;
  QTableWidgetItem* item = grid->item(row, column);
  const QString cell = ToQString(control.Cell(column, row));
  if (item == nullptr || item->text() == cell) return;
  const QSignalBlocker block(grid);
  item->setText(cell);
  FitColumn(control, *grid, column);  // only a changed cell's column is fitted again
}

void QtWindow::Mirror(Control& control, Change change) {
  if (control.kind == Kind::Timer) {
    if (change == Change::Timer || change == Change::Enabled) ApplyTimer(control);
    return;
  }
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) return;
  QTabWidget* tabs = control.kind == Kind::Page ? TabsOfPage(widget) : nullptr;
  const QSignalBlocker block(widget);
  const QSignalBlocker blockTabs(tabs);

  switch (change) {
    case Change::Text: MirrorText(control, widget, tabs); break;
    case Change::Enabled: widget->setEnabled(control.enabled); break;
    case Change::Visible:
      if (control.kind == Kind::Page) {
        if (tabs != nullptr) tabs->setTabVisible(tabs->indexOf(widget), control.visible);
      } else {
        widget->setVisible(control.visible);
      }
      break;
    case Change::Checked:
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setChecked(control.checked);
      break;
    case Change::Font:
      widget->setFont(ToQFont(control.font));
      ApplyColours(control, widget);
      StyleGroupBox(control, widget);
      StyleIndicator(control, widget);
      FitToText(control, widget);
      break;
    case Change::Background: ApplyColours(control, widget); break;
    case Change::Geometry: ApplyGeometry(control, widget); break;
    case Change::Picture:
    case Change::Repaint: RequestFrame(control); break;
    case Change::PageIndex:
      if (auto* pages = qobject_cast<QTabWidget*>(widget)) pages->setCurrentIndex(control.pageIndex);
      break;
    case Change::Timer: break;
    case Change::Progress:
      if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        bar->setRange(0, control.maximum);
        bar->setValue(control.position);
      }
      break;
    case Change::Selection:
      if (auto* grid = qobject_cast<QTableWidget*>(widget)) MirrorSelection(control, *grid);
      break;
  }
}

// A control's caption or text, shown as its kind shows it; tabs: a page's tab widget.
void QtWindow::MirrorText(const Control& control, QWidget* widget, QTabWidget* tabs) {
  const QString text = ToQString(control.text);
  switch (control.kind) {
    case Kind::Window: widget->setWindowTitle(text); break;
    case Kind::Page:
      if (tabs != nullptr) tabs->setTabText(tabs->indexOf(widget), text);
      break;
    case Kind::Label:
      static_cast<QLabel*>(widget)->setText(text);
      FitToText(control, widget);
      break;
    case Kind::Button:
    case Kind::BitButton:
    case Kind::Radio:
    case Kind::CheckBox:
      static_cast<QAbstractButton*>(widget)->setText(text);
      FitToText(control, widget);
      break;
    case Kind::Edit: {
      // Typing reports the text it already shows: setting it again would move the cursor.
      auto* edit = static_cast<QLineEdit*>(widget);
      if (edit->text() != text) edit->setText(text);
      break;
    }
    case Kind::GroupBox:
      static_cast<QGroupBox*>(widget)->setTitle(text);
      FitToText(control, widget);
      break;
    case Kind::Memo: {
      auto* memo = static_cast<QPlainTextEdit*>(widget);
      if (memo->toPlainText() != text) {
        memo->setPlainText(text);
        memo->moveCursor(QTextCursor::Start);
        memo->verticalScrollBar()->setValue(0);
      }
      break;
    }
    default: break;  // a check box shows no caption
  }
}

void QtWindow::ApplyColours(const Control& control, QWidget* widget) {
  // A fresh palette each time: only the roles set here are the widget's own, the rest
  // still come from its parent.
  QPalette palette;
  bool fill = false;
  switch (control.kind) {
    case Kind::Window:
      palette.setColor(QPalette::Window, ToQColor(WindowColour));
      fill = true;
      break;
    case Kind::Page:
    case Kind::GroupBox:
      palette.setColor(QPalette::Window, ToQColor(ButtonFaceColour));
      fill = true;
      break;
    case Kind::Button:
    case Kind::BitButton: palette.setColor(QPalette::Button, ToQColor(ButtonFaceColour)); break;
    case Kind::Label:  // opaque: a label over a plot hides what lies under it
      palette.setColor(QPalette::Window, ToQColor(ButtonFaceColour));
      fill = true;
      break;
    default: break;
  }
  if (control.background) {
    const QColor background = ToQColor(*control.background);
    if (control.kind == Kind::Edit || control.kind == Kind::Memo || control.kind == Kind::StringGrid) {
      palette.setColor(QPalette::Base, background);
    } else {
      palette.setColor(QPalette::Window, background);
      fill = true;
    }
  }

  // The text colour of the enabled states only: a disabled control keeps the style's grey.
  const QColor text = ToQColor(control.font.Colour());
  const auto setText = [&](QPalette::ColorRole role) {
    palette.setColor(QPalette::Active, role, text);
    palette.setColor(QPalette::Inactive, role, text);
  };
  switch (control.kind) {
    case Kind::Button:
    case Kind::BitButton: setText(QPalette::ButtonText); break;
    case Kind::Edit:
    case Kind::Memo:
    case Kind::StringGrid: setText(QPalette::Text); break;
    case Kind::PageControl:
      setText(QPalette::WindowText);
      setText(QPalette::ButtonText);
      break;
    case Kind::Image:
    case Kind::PaintBox:
    case Kind::Timer: break;
    default: setText(QPalette::WindowText); break;
  }
  widget->setPalette(palette);
  widget->setAutoFillBackground(fill);
}

void QtWindow::ApplyGeometry(const Control& control, QWidget* widget) {
  switch (control.kind) {
    case Kind::Window:
    case Kind::Page: return;  // the window follows the page control, a page fills its tab widget
    case Kind::StringGrid:
      if (auto* grid = qobject_cast<QTableWidget*>(widget)) {
        ShapeGrid(control, *grid);
        if (control.rowHeight > 0) {
          grid->verticalHeader()->setDefaultSectionSize(control.rowHeight);
          for (int row = 0; row < grid->rowCount(); ++row) grid->setRowHeight(row, control.rowHeight);
        }
        for (int column = 0; column < grid->columnCount(); ++column) {
          const auto i = static_cast<std::size_t>(column);
          if (i < control.columnWidths.size()) grid->setColumnWidth(column, control.columnWidths[i]);
        }
      }
      break;
    default: break;
  }
  const bool besidePages = control.parent != nullptr && control.parent->kind == Kind::Window;
  const int shift = besidePages && control.kind != Kind::PageControl ? belowPagesShift_ : 0;
  widget->setGeometry(control.left, control.top + shift, control.width, control.height);
  FitToText(control, widget);
}

void QtWindow::ApplyTabOrder() {
  QWidget* previous = nullptr;
  for (const Control* c : form_.TabSequence()) {
    QWidget* widget = WidgetOf(*c);
    if (widget == nullptr) continue;
    // The tab bar itself: ordering the tab widget, whose focus proxy it is, takes it
    // out of the window's focus chain.
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) widget = tabs->tabBar();
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void QtWindow::ApplyTimer(const Control& control) {
  const auto it = timers_.find(&control);
  if (it == timers_.end()) return;
  QTimer* timer = it->second;
  const QSignalBlocker block(timer);
  timer->setInterval(control.interval);
  // An interval of 0 would fire on every idle pass of the event loop; such a timer
  // never fires, as on the platform the program was written for.
  if (control.enabled && control.interval > 0) {
    timer->start();
  } else {
    timer->stop();
  }
}

void QtWindow::FitWindow(Size designPageSize) {
  QTabWidget* tabs = nullptr;
  const Control* pageControl = nullptr;
  for (const auto& c : form_.Controls()) {
    if (c->kind == Kind::PageControl) {
      tabs = qobject_cast<QTabWidget*>(WidgetOf(*c));
      pageControl = c.get();
      if (tabs != nullptr) break;
    }
  }
  if (tabs == nullptr) {
    const Control& window = *form_.Controls().front();
    if (window.width > 0 && window.height > 0) top_->resize(window.width, window.height);
  } else {
    const QSize page(designPageSize.width, designPageSize.height);
    const QSize decoration = TabDecoration(*tabs, page);
    tabs->setGeometry(QRect(QPoint(0, 0), page + decoration));
    // The stack sizes its pages when shown; until then PageSize reports this.
    for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->resize(page);
    belowPagesShift_ = tabs->height() - pageControl->height;
    int bottom = tabs->height();
    for (const auto& c : form_.Controls()) {
      QWidget* widget = WidgetOf(*c);
      if (c->parent != form_.Controls().front().get() || c.get() == pageControl || widget == nullptr) continue;
      ApplyGeometry(*c, widget);
      bottom = std::max(bottom, widget->geometry().bottom() + 1 + BelowPagesMargin);
    }
    top_->resize(tabs->width(), bottom);
  }
  top_->move(100, 100);
}

bool QtWindow::FilterEvent(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == top_.get() && (type == QEvent::Show || type == QEvent::WindowActivate) && !shown_) {
    shown_ = true;
    ScheduleFirstActivation();
    return false;
  }
  if (type != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  // The keypad's Enter always carries the keypad flag; that is no modifier.
  if (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != top_.get()) return false;  // a dialog's own Enter
  Control* focused = FocusedControl();
  if (focused != nullptr && focused->kind == Kind::Memo) return false;  // a new line
  form_.KeyDown(KeyEnter, focused);
  return true;
}

Control* QtWindow::FocusedControl() const {
  QWidget* focus = QApplication::focusWidget();
  // Without activation (no window manager) the application has no focus widget, but
  // the window still delivers keys to its own focus child.
  if (focus == nullptr || focus->window() != top_.get()) focus = top_->focusWidget();
  // The nearest control up from the focus: a tab bar or a line edit's parts count as theirs.
  for (QWidget* w = focus; w != nullptr; w = w->parentWidget()) {
    if (Control* c = ControlOf(w)) {
      const bool window = c->kind == Kind::Window || c->kind == Kind::PageControl || c->kind == Kind::Page;
      return window ? nullptr : c;
    }
  }
  return nullptr;
}

void QtWindow::SetFirstActivation(std::function<void()> callback) {
  firstActivation_ = std::move(callback);
  if (shown_ && !activationRan_) ScheduleFirstActivation();
}

void QtWindow::ScheduleFirstActivation() {
  // Deferred: the show is still in progress and the layout not final.
  QTimer::singleShot(0, hook_.get(), [this] {
    if (activationRan_ || !firstActivation_) return;
    activationRan_ = true;
    const auto run = std::move(firstActivation_);
    firstActivation_ = nullptr;
    run();
  });
}

void QtWindow::Show() {
  top_->show();
  top_->activateWindow();
}

void QtWindow::MessageBox(std::string_view text, std::string_view caption) {
  QMessageBox box(top_.get());
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(ToQString(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

std::string QtWindow::InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(top_.get(), ToQString(caption), ToQString(prompt), QLineEdit::Normal,
                                             ToQString(defaultText), &ok);
  return ok ? text.toStdString() : std::string(defaultText);
}

bool QtWindow::SaveFile(std::string_view suggestedName, std::string_view mimeType, std::string_view bytes) {
  const QString name = ToQString(suggestedName);
  const QString suffix = QFileInfo(name).suffix();
  const QString filter = suffix.isEmpty() ? QString() : QString("%1 (*.%2)").arg(ToQString(mimeType), suffix);
  const QString path = QFileDialog::getSaveFileName(top_.get(), "Save", name, filter);
  if (path.isEmpty()) return false;  // cancelled
  // Written beside the target and renamed into place: a failed save leaves the old file.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
      !file.commit()) {
    MessageBox(QString("%1 could not be saved: %2").arg(path, file.errorString()).toStdString(), "Save");
    return false;
  }
  return true;
}

Size QtWindow::ForegroundWindowSize() {
  const QSize size = top_->frameGeometry().size();
  return {size.width(), size.height()};
}

// Nothing to do: a page always fills its tab widget, whose size was fixed when the
// window was built; PageSize reports what the page got.
void QtWindow::RequestPageSize(Control&, Size) {}

Size QtWindow::PageSize(const Control& page) {
  const QWidget* widget = WidgetOf(page);
  if (widget == nullptr) return {};
  return {widget->width(), widget->height()};
}

void QtWindow::CloseWindow() { top_->close(); }

}  // namespace polycryst::toolkit::qt
