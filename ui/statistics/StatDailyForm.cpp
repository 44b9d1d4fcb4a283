/*
 * A non-modal window that shows one daily-statistics result both as a scrollable, zoomable graph
 * and as a table of records. ComputeDailyStatistics runs the computation behind a progress window
 * and passes the result to ShowStatistics. ShowStatistics moves it into stats_, fills graph_ and
 * the list model, resets scrolling and marks the zoom to be fitted on the next paint.
 * TGraphPicture forwards paint, pointer and resize events to the window's private methods through
 * friendship. UpdateScrollRange ties the slider's zoom, the picture width and the period count to
 * the scroll bar, and StartFraction turns the scroll position into the graph's starting point. A
 * floating hint label follows the pointer, and Print lays out the title, the period, the graph and
 * a period table.
 */
#include "ui/statistics/StatDailyForm.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "storage/DateText.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"
#include "ui/common/QtGraphCanvas.h"
#include "ui/common/QtPrintCanvas.h"
#include "ui/common/SlotGuard.h"
#include "ui/statistics/StatisticsWidgets.h"

namespace {

// Points per period on the graph; these are the slider's bounds, so any zoom set on the slider is
// clamped into them.
constexpr int kZoomMin = 9, kZoomMax = 30;
constexpr const char* kGroupingNames[] = {"po dnech", "po týdnech", "po měsících"};

// Draws a 16×16 icon in the series colour, either three bars or a rising polyline, for the
// line/bar toggle buttons.
QIcon StyleIcon(uint32_t colour, bool bars) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QColor c = GraphColour(colour);
  if (bars) {
    p.fillRect(2, 8, 3, 7, c);
    p.fillRect(6, 3, 3, 12, c);
    p.fillRect(10, 6, 3, 9, c);
  } else {
    p.setPen(QPen(c, 2));
    p.drawPolyline(QPolygon({QPoint(1, 13), QPoint(5, 6), QPoint(10, 10), QPoint(15, 2)}));
  }
  return QIcon(pixmap);
}

}  // namespace

// Worked example: pointer (250,50), hint 120×40, picture 300×200 gives x = 265, and 265 + 120 >
// 300, so x = 250 − 15 − 120 = 115. Meanwhile y = 60 fits, so the result is (115,60). A hint wider
// than the picture is clamped to x = 0.
QPoint HintPosition(const QPoint& pointer, const QSize& hint, const QSize& picture) {
  // Right of and below the pointer; where that runs off the picture, left
  // of or above it; never outside the picture while it is large enough.
  int x = pointer.x() + 15, y = pointer.y() + 10;
  if (x + hint.width() > picture.width()) x = pointer.x() - 15 - hint.width();
  if (y + hint.height() > picture.height()) y = pointer.y() - 10 - hint.height();
  x = std::max(0, std::min(x, picture.width() - hint.width()));
  y = std::max(0, std::min(y, picture.height() - hint.height()));
  return QPoint(x, y);
}

// The records counted, one row each, in date order.
class TDailyListModel : public QAbstractTableModel {
 public:
  explicit TDailyListModel(QObject* parent) : QAbstractTableModel(parent) {}
  void SetStatistics(const TDailyStatistics* stats) {
    // The reset brackets the pointer swap so attached views drop all cached rows and query again.
    beginResetModel();
    stats_ = stats;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    // The model is flat: child indexes have no rows, and neither does a model without statistics.
    return parent.isValid() || !stats_ ? 0 : static_cast<int>(stats_->rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(kDailyColumns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!stats_ || !index.isValid()) return {};
    const size_t column = static_cast<size_t>(index.column());
    // Columns 1 to 3 are right-aligned; the others keep the view's default alignment.
    if (role == Qt::TextAlignmentRole && column >= 1 && column <= 3)
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    return QString::fromStdString(DailyCell(*stats_, stats_->rows[static_cast<size_t>(index.row())], column));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(kDailyColumns.size()))
      return {};
    return QString::fromUtf8(kDailyColumns[static_cast<size_t>(section)]);
  }

 private:
  // Points at the window's stats_ and is not owned; ShowStatistics clears it before replacing that
  // object.
  const TDailyStatistics* stats_ = nullptr;
};

// The picture the graph is painted on; it follows the pointer for the hint.
class TGraphPicture : public QWidget {
 public:
  TGraphPicture(TfStatDaily* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    // Mouse tracking delivers move events without a pressed button, which the hover hint needs.
    setMouseTracking(true);
    setMinimumSize(300, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    RunGuarded([&] { owner_->PaintGraph(painter); });
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    RunGuarded([&] { owner_->PointerAt(event->position().toPoint()); });
  }
  // The hint is a separate window, so it must be hidden explicitly when the pointer leaves.
  void leaveEvent(QEvent*) override { owner_->hint_->hide(); }
  void resizeEvent(QResizeEvent*) override {
    // The scroll page size depends on the picture width, so each resize recomputes the range.
    RunGuarded([&] { owner_->UpdateScrollRange(); });
  }

 private:
  TfStatDaily* owner_;
};

TfStatDaily::TfStatDaily(TDailySources sources, QWidget* parent)
    : QWidget(parent, Qt::Window), sources_(sources) {
  setObjectName("TfStatDaily");
  setWindowTitle(QString::fromUtf8("Denní statistiky"));
  resize(1240, 700);
  auto* layout = new QVBoxLayout(this);
  // The window's title stays "Denní statistiky"; what was computed is said
  // here.
  period_ = new QLabel(this);
  period_->setObjectName("lblPeriod");
  layout->addWidget(period_);
  pages_ = new QTabWidget(this);
  layout->addWidget(pages_);

  // Page "Graf".
  auto* graphPage = new QWidget(pages_);
  auto* graphLayout = new QVBoxLayout(graphPage);
  auto* tools = new QHBoxLayout;
  static const char* const kCaptions[] = {"Práce", "Materiál", "Zisk", "Počet záznamů"};
  static const uint32_t kColours[] = {0x008000, 0xA08000, 0x0080A0, 0x0000FF};
  // Each of the four series gets a label and a line/bar pair in a QButtonGroup, which is exclusive
  // by default, so exactly one of the pair stays checked.
  for (size_t k = 0; k < 4; ++k) {
    tools->addWidget(new QLabel(QString::fromUtf8(kCaptions[k]), graphPage));
    auto* group = new QButtonGroup(graphPage);
    for (bool bars : {false, true}) {
      auto* b = new QToolButton(graphPage);
      b->setCheckable(true);
      b->setIcon(StyleIcon(kColours[k], bars));
      b->setToolTip(QString::fromUtf8(bars ? "Sloupcový graf" : "Čárový graf"));
      b->setAutoRaise(true);
      group->addButton(b);
      tools->addWidget(b);
      (bars ? barButtons_ : lineButtons_)[k] = b;
    }
    // Money as bars, the count as a line.
    (k == kSeriesCount ? lineButtons_ : barButtons_)[k]->setChecked(true);
    tools->addSpacing(12);
  }
  // Only line buttons are connected: in an exclusive pair, any change of choice toggles the line
  // button too, so one connection per series catches every change.
  for (QAbstractButton* b : lineButtons_)
    connect(b, &QAbstractButton::toggled, this, [this] { RunGuarded([this] { ApplyStyles(); }); });
  auto* zoomLabel = new QLabel(QString::fromUtf8("&Měřítko:"), graphPage);
  zoom_ = new QSlider(Qt::Horizontal, graphPage);
  zoom_->setRange(kZoomMin, kZoomMax);
  zoom_->setMaximumWidth(160);
  zoom_->setToolTip(QString::fromUtf8("Bodů na jedno období"));
  zoomLabel->setBuddy(zoom_);
  tools->addWidget(zoomLabel);
  tools->addWidget(zoom_);
  tools->addStretch();
  auto* print = new QPushButton(QString::fromUtf8("&Tisk"), graphPage);
  print->setToolTip(QString::fromUtf8("Vytisknout graf a přehled období (Ctrl+P)"));
  tools->addWidget(print);
  graphLayout->addLayout(tools);
  picture_ = new TGraphPicture(this, graphPage);
  graphLayout->addWidget(picture_, 1);
  scroll_ = new QScrollBar(Qt::Horizontal, graphPage);
  graphLayout->addWidget(scroll_);
  pages_->addTab(graphPage, QString::fromUtf8("Graf"));

  // Page "Seznam".
  list_ = new QTableView(pages_);
  model_ = new TDailyListModel(this);
  list_->setModel(model_);
  SetUpResultList(list_);
  list_->horizontalHeader()->setStretchLastSection(true);
  const int widths[] = {90, 80, 80, 70, 180, 200};
  for (int c = 0; c < 6; ++c) list_->setColumnWidth(c, widths[c]);
  pages_->addTab(list_, QString::fromUtf8("Seznam"));

  // The ToolTip flag makes the hint its own top-level window, which is why PointerAt maps its
  // position to global coordinates.
  hint_ = new QLabel(this, Qt::ToolTip);
  hint_->setMaximumSize(250, 200);
  hint_->setMargin(4);
  hint_->setFrameShape(QFrame::Box);
  hint_->setAutoFillBackground(true);
  hint_->hide();

  connect(zoom_, &QSlider::valueChanged, this, [this] { RunGuarded([this] { UpdateScrollRange(); }); });
  // Scrolling only repaints, because PaintGraph reads the scroll value through StartFraction.
  connect(scroll_, &QScrollBar::valueChanged, picture_, qOverload<>(&QWidget::update));
  // Switching tabs hides the hint so it does not float over the list page.
  connect(pages_, &QTabWidget::currentChanged, hint_, &QWidget::hide);
  connect(print, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintCommand(); }); });
  connect(list_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { RunGuarded([&] { ListDoubleClicked(index.row()); }); });
  auto* printKey = new QShortcut(QKeySequence::Print, this);
  connect(printKey, &QShortcut::activated, this, [this] { RunGuarded([this] { PrintCommand(); }); });
  auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

TfStatDaily::~TfStatDaily() = default;

bool TfStatDaily::ComputeDailyStatistics(int grouping, TDateTime from, TDateTime to) {
  // The progress window is parented to the opener when there is one, otherwise to this window.
  TProgressWindow progress(parentWidget() ? parentWidget() : this, QString::fromUtf8("Denní statistiky"),
                               QString::fromUtf8("Počítám denní statistiky…"));
  auto result = ::ComputeDailyStatistics(sources_, grouping, from, to, CurrencyText(), progress.Callback());
  if (!result) return false;
  // The damaged-records text is taken before the result is moved into ShowStatistics, and the
  // warning appears after the window is shown.
  const std::string damaged = DamagedRecordsText(result->damaged);
  ShowStatistics(std::move(*result));
  if (!damaged.empty()) ShowMessage("Upozornění", damaged, TMsgIcon::Warning);
  return true;
}

void TfStatDaily::ShowStatistics(TDailyStatistics stats) {
  hint_->hide();
  // The model is detached before stats_ is replaced, so the view never reads rows while they are
  // being moved.
  model_->SetStatistics(nullptr);
  stats_ = std::move(stats);
  model_->SetStatistics(&stats_);
  FillGraph(stats_, graph_);
  period_->setText(QString::fromStdString(PeriodText()));
  scroll_->setValue(0);
  // The zoom that fits the periods into the picture is set when the picture
  // is next painted: only then has a window that was hidden its final size.
  fitZoom_ = true;
  UpdateScrollRange();
  ApplyStyles();
  show();
  raise();
  activateWindow();
}

void TfStatDaily::ApplyStyles() {
  for (size_t k = 0; k < lineButtons_.size(); ++k)
    graph_.SetSeriesStyle(k, lineButtons_[k]->isChecked() ? kStyleLines : kStyleBars);
  picture_->update();
}

void TfStatDaily::UpdateScrollRange() {
  // The scroll range is the periods (at least 10); a page is what the plot
  // shows at the zoom, so the last page ends with the data.
  const int periods = std::max(stats_.periods, 10);
  // Worked example: 40 periods, a plot width of 600 and zoom 20 give a page of 30 and a range of
  // 0..10, so the last page ends at period 40. Fewer than 10 periods count as 10.
  const int page = std::max(1, graph_.PlotWidth(picture_->width(), GraphTextWidth) / std::max(1, zoom_->value()));
  scroll_->setPageStep(page);
  scroll_->setSingleStep(1);
  scroll_->setRange(0, std::max(0, periods - page));
  picture_->update();
}

double TfStatDaily::StartFraction() const {
  // Uses the same minimum of 10 as UpdateScrollRange; for example, value 10 of 40 periods gives
  // 0.25.
  return static_cast<double>(scroll_->value()) / std::max(stats_.periods, 10);
}

void TfStatDaily::PaintGraph(QPainter& painter) {
  // The flag is cleared first so the fit happens once per result.
  if (fitZoom_) {
    fitZoom_ = false;
    // Blocking signals keeps the slider's valueChanged slot from firing; UpdateScrollRange is then
    // called explicitly for the new zoom.
    const QSignalBlocker block(zoom_);
    zoom_->setValue(graph_.PointSpacing(picture_->width()));  // the slider keeps it within 9..30
    UpdateScrollRange();
  }
  TQtGraphCanvas canvas(painter, picture_->width(), picture_->height());
  graph_.DrawGraph(canvas, zoom_->value(), StartFraction());
}

// Unlike update(), repaint() paints synchronously, so the graph layout is current when this
// returns.
void TfStatDaily::Redraw() { picture_->repaint(); }

void TfStatDaily::PointerAt(const QPoint& position) {
  // IndexAtX uses the layout of the last drawing; a negative index means the pointer is off the
  // data.
  const int index = graph_.IndexAtX(position.x());
  if (index < 0 || stats_.periods == 0) {
    hint_->hide();
    return;
  }
  // Line breaks are converted to "\n" for the label.
  hint_->setText(QString::fromStdString(ReplaceAll(DailyHintText(stats_, index), "\r\n", "\n")));
  hint_->adjustSize();
  hint_->move(picture_->mapToGlobal(HintPosition(position, hint_->size(), picture_->size())));
  hint_->show();
}

std::string TfStatDaily::PeriodText() const {
  return "Období: " + DateText(stats_.from) + " - " + DateText(stats_.to) + ", " +
         kGroupingNames[std::clamp(stats_.grouping, 0, 2)];
}

void TfStatDaily::hideEvent(QHideEvent* event) {
  // The hint is a separate top-level window and would otherwise stay visible after this window
  // hides.
  hint_->hide();
  QWidget::hideEvent(event);
}

void TfStatDaily::ListDoubleClicked(int row) {
  // Without a callback, or for a row outside the statistics, the double click is ignored.
  if (!openVehicle_ || row < 0 || static_cast<size_t>(row) >= stats_.rows.size()) return;
  openVehicle_(stats_.rows[static_cast<size_t>(row)].vehicleID);
}

void TfStatDaily::SetPrintPictures(const QImage& printLogo, const QImage& pagePicture) {
  printLogo_ = printLogo;
  pagePicture_ = pagePicture;
}

void TfStatDaily::PrintCommand() {
  // There is nothing to print without periods; landscape is only the starting choice in the
  // printer dialog, and cancelling it prints nothing.
  if (stats_.periods == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  if (!AskPrinter(printer, this)) return;
  Print(printer);
}

void TfStatDaily::Print(QPrinter& printer) {
  printer.setDocName(QString::fromUtf8("Denní statistiky"));  // the job's name in the print queue
  TQtPrintCanvas canvas(printer, printLogo_, pagePicture_);
  if (!PrintStarted(canvas)) return;
  int first, last;
  ChosenPages(printer, first, last);
  TGarvPrinter p(canvas, "Denní statistiky", first, last);
  canvas.SetFontSize(16);
  p.PrintLine("Denní statistiky", true);
  canvas.SetFontSize(10);
  p.PrintLine(PeriodText(), false);
  p.NewLine();
  // The graph takes two thirds of the height left on the page, which leaves the rest for the
  // period table.
  p.PrintGraph(graph_, (p.BottomLimit() - p.Y()) * 2 / 3);
  p.NewLine();
  p.PrintListView(std::vector<std::string>(kDailyPeriodColumns.begin(), kDailyPeriodColumns.end()),
                  DailyPeriodRows(stats_));
}
