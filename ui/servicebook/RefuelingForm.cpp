/*
 * Edits the refuelling details of a record: km, litres, price per litre, full tank, place and
 * date. Their values live in form_.fields, and the rules belong to form_. Each handler copies the
 * controls into those fields with ReadControls, acts through form_, and where needed ShowState
 * writes the fields back, with showing_ set meanwhile. The day, month and year boxes and the
 * calendar follow each other. EditRefueling reuses one dialog and writes the record back only when
 * it is accepted.
 */
#include "ui/servicebook/RefuelingForm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/DialogParts.h"
#include "ui/common/ReusedDialog.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  e->setMaximumWidth(width);
  return e;
}

// Writing only a changed text keeps the cursor and undo history of a box that already shows the
// right value, since setText resets both.
void SetText(QLineEdit* e, const std::string& text) {
  if (e->text() != Q(text)) e->setText(Q(text));
}

// Places typed in this run, offered again in the place box.
QStringList& RecentPlaces() {
  // A function-local static, so the list lasts for the whole process and is shared by every
  // opening of the dialog.
  static QStringList places;
  return places;
}


}  // namespace

TfRefueling::TfRefueling(QWidget* parent) : QDialog(parent) {
  setObjectName("TfRefueling");
  setWindowTitle(QString::fromUtf8("Tankování"));
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(QString::fromUtf8("Vyplnění údajů není povinné."), this);
  note->setObjectName("lblOptional");
  layout->addWidget(note);

  auto* grid = new QGridLayout;
  edKm_ = Edit(this, "edKm", 7, 120);
  edLitres_ = Edit(this, "edLitres", 10, 120);
  edLiterPrice_ = Edit(this, "edLiterPrice", 10, 120);
  chbFull_ = new QCheckBox(QString::fromUtf8("&Plná nádrž"), this);
  chbFull_->setObjectName("chbFull");
  cbPlace_ = new QComboBox(this);
  cbPlace_->setObjectName("cbPlace");
  cbPlace_->setEditable(true);
  // NoInsert keeps Enter from adding the typed place to the list; entries come only from
  // RecentPlaces.
  cbPlace_->setInsertPolicy(QComboBox::NoInsert);
  cbPlace_->setMinimumWidth(220);
  // The add lambda places each caption and control on this row and then advances it.
  int row = 0;
  auto add = [&](const char* caption, QWidget* w) {
    auto* l = new QLabel(QString::fromUtf8(caption), this);
    l->setBuddy(w);
    grid->addWidget(l, row, 0);
    grid->addWidget(w, row++, 1);
  };
  add("Stav &km:", edKm_);
  add("&Litrů:", edLitres_);
  add("&Cena za litr:", edLiterPrice_);
  // The checkbox carries its own caption, so it takes only the control column.
  grid->addWidget(chbFull_, row++, 1);
  add("&Místo:", cbPlace_);

  auto* dateRow = new QHBoxLayout;
  edDay_ = Edit(this, "edDay", 2, 40);
  edMonth_ = Edit(this, "edMonth", 2, 40);
  edYear_ = Edit(this, "edYear", 4, 60);
  const std::pair<const char*, QLineEdit*> parts[] = {{"&Den:", edDay_}, {"Měsí&c:", edMonth_}, {"&Rok:", edYear_}};
  for (const auto& [caption, edit] : parts) {
    auto* l = new QLabel(QString::fromUtf8(caption), this);
    l->setBuddy(edit);
    dateRow->addWidget(l);
    dateRow->addWidget(edit);
  }
  dateRow->addStretch();
  grid->addLayout(dateRow, row++, 1);
  mcDate_ = new QCalendarWidget(this);
  mcDate_->setObjectName("mcDate");
  // The Czech locale gives the calendar Czech month and day names.
  mcDate_->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  mcDate_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  grid->addWidget(mcDate_, row++, 1);
  layout->addLayout(grid);

  QPushButton* save = nullptr;
  layout->addLayout(SaveCancelRow(this, save));

  for (QLineEdit* e : {edDay_, edMonth_, edYear_})
    connect(e, &QLineEdit::textEdited, this, [this] { GuardedSlot("Tankování", [this] { DateBoxChanged(); }); });
  connect(mcDate_, &QCalendarWidget::clicked, this, [this] { GuardedSlot("Tankování", [this] { CalendarClicked(); }); });
  connect(save, &QPushButton::clicked, this, [this] { GuardedSlot("Tankování", [this] { btnSaveClick(); }); });
}

void TfRefueling::Open(const Tzaznam& record) {
  // form_ is opened from the record first, so ShowState below shows that record's values. The
  // place list is then rebuilt, dropping what the previous opening showed.
  form_.Open(record);
  cbPlace_->clear();
  cbPlace_->addItems(RecentPlaces());
  ShowState();
  edKm_->setFocus();
}

void TfRefueling::ReadControls() {
  TRefuelFields& f = form_.fields;
  f.km = S(edKm_->text());
  f.litres = S(edLitres_->text());
  f.literPrice = S(edLiterPrice_->text());
  f.full = chbFull_->isChecked();
  f.place = S(cbPlace_->currentText());
  f.day = S(edDay_->text());
  f.month = S(edMonth_->text());
  f.year = S(edYear_->text());
}

void TfRefueling::ShowState() {
  showing_ = true;
  const TRefuelFields& f = form_.fields;
  SetText(edKm_, f.km);
  SetText(edLitres_, f.litres);
  SetText(edLiterPrice_, f.literPrice);
  chbFull_->setChecked(f.full);
  cbPlace_->setEditText(Q(f.place));
  SetText(edDay_, f.day);
  SetText(edMonth_, f.month);
  SetText(edYear_, f.year);
  TDateTime date = 0;
  // The calendar moves only when the boxes give a real date; otherwise it keeps its previous
  // selection.
  if (form_.BoxDate(date)) {
    const TDateParts p = DecodeDate(date);
    mcDate_->setSelectedDate(QDate(p.year, p.month, p.day));
  }
  showing_ = false;
}

void TfRefueling::DateBoxChanged() {
  // Typing changes only the calendar, not the boxes, so the text being typed is never rewritten
  // under the cursor.
  if (showing_) return;
  ReadControls();
  TDateTime date = 0;
  // The calendar follows only a date that exists.
  if (form_.BoxDate(date)) {
    const TDateParts p = DecodeDate(date);
    mcDate_->setSelectedDate(QDate(p.year, p.month, p.day));
  }
}

void TfRefueling::CalendarClicked() {
  // The other boxes are read first, because ShowState rewrites every control from form_ and would
  // otherwise discard what was typed since the last read.
  ReadControls();
  const QDate d = mcDate_->selectedDate();
  form_.SetBoxDate(EncodeDate(d.year(), d.month(), d.day()));
  ShowState();
}

void TfRefueling::btnSaveClick() {
  ReadControls();
  // When Confirm refuses, the dialog stays open with the user's input.
  if (!form_.Confirm()) return;
  const QString place = cbPlace_->currentText().trimmed();
  // Only a non-empty, trimmed place not already listed is remembered, placed first so the latest
  // place is offered at the top.
  if (!place.isEmpty() && !RecentPlaces().contains(place)) RecentPlaces().prepend(place);
  accept();
}

bool EditRefueling(QWidget* parent, Tzaznam& record) {
  TfRefueling& form = ReusedDialog<TfRefueling>(parent);
  form.Open(record);
  // Anything but acceptance returns false without calling WriteRecord, so the record is not
  // changed by this call.
  if (ExecReused(form) != QDialog::Accepted) return false;
  form.Form().WriteRecord(record);
  return true;
}
