#pragma once
// The templates of frequent actions made in the program: "Uložit jako
// šablonu…" of the record editor (the lines under a name) and the manager
// "Šablony častých úkonů" (rename, delete, move, show the lines). Every
// change writes the settings section "frequentactions" whole, under a
// temporary name renamed over the old file; the rules are the core's
// (servicebook/ActionTemplates.h).

#include <QDialog>
#include <string>

#include "servicebook/ActionTemplates.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The name and the lines of a new template.
class TTemplateSaveDialog : public QDialog {
  Q_OBJECT

 public:
  // `selected` may be empty; when it is not, the user chooses between it and
  // `all`.
  TTemplateSaveDialog(const TActRecordList& all, const TActRecordList& selected, QWidget* parent = nullptr);
  QLineEdit* NameBox() { return name_; }
  QRadioButton* AllChoice() { return all_; }
  QRadioButton* SelectedChoice() { return selected_; }
  // The lines chosen.
  const TActRecordList& Lines() const;

 private:
  void ShowChoice();
  TActRecordList allLines_, selectedLines_;
  QLineEdit* name_;
  QRadioButton *all_, *selected_;
  QLabel* preview_;
};

// Asks for the name (and which lines), checks both and writes the template;
// a template of the same name is replaced only when the user agrees. True
// when it was written.
bool SaveLinesAsTemplate(const TActRecordList& all, const TActRecordList& selected, QWidget* parent);

class TfActionTemplates : public QDialog {
  Q_OBJECT

 public:
  explicit TfActionTemplates(double hourRate, QWidget* parent = nullptr);
  // Reads the section again and shows the window modally.
  void Run();
  void Reload();

  // The commands, for the buttons and tests.
  void SelectTemplate(int index);
  int Selected() const;
  void RenameSelected();
  void DeleteSelected();
  void MoveSelected(int delta);

  QListWidget* Names() { return names_; }
  QTableWidget* Lines() { return lines_; }
  const TTemplateEntries& Entries() const { return entries_; }

 private:
  // Writes the changed list; on failure says so and shows what the file
  // holds. True when written.
  bool Write(const TTemplateEntries& next, int select);
  void Fill(int select);
  void ShowLines();
  void UpdateButtons();

  double hourRate_;
  TTemplateEntries entries_;
  QListWidget* names_;
  QTableWidget* lines_;
  QPushButton *rename_, *delete_, *up_, *down_, *close_;
};
