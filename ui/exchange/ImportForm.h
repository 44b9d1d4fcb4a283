#pragma once
// "Import z tabulky" (Správa): customers, vehicles and service records from
// sheets saved as CSV or TSV. The user adds files, sees the first 20 rows of
// the selected one with a field chosen above each column, checks the import
// (a dry run: counts and a report per row) and imports. The work is the
// core's (exchange/SheetImport.h); the window only reads its controls and
// shows the results.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "exchange/SheetImport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
struct TStoreSet;

struct TImportWindowServices {
  // The remembered mappings (a host path).
  std::string memoryFile;
  // False while something must not be written under it (a records window
  // holds its vehicle's records in memory); the window then says why.
  std::function<bool()> mayWrite;
  // After rows were written: the lists show the new data.
  std::function<void()> imported;
};

class TfImportSheet : public QDialog {
  Q_OBJECT

 public:
  TfImportSheet(TStoreSet& stores, TImportWindowServices services, QWidget* parent = nullptr);

  // Adds the files (host paths) and selects the last one; a file that
  // cannot be read is reported and left out.
  void AddFiles(const std::vector<std::string>& paths);
  // The dry run; false when it could not run (a file cannot be read).
  bool Check();
  // Checks first when the settings changed, asks, and imports; true when
  // rows were written.
  bool Import();
  // Saves the last report; the path given (tests) skips the question.
  bool SaveReport(const std::string& path = "");

  // For tests.
  QListWidget* Files() { return lvFiles_; }
  QTableWidget* Preview() { return tPreview_; }
  QTableWidget* Report() { return tReport_; }
  QComboBox* Separator() { return cbSeparator_; }
  QComboBox* Encoding() { return cbEncoding_; }
  QComboBox* DateFormat() { return cbDateFormat_; }
  QCheckBox* Header() { return chHeader_; }
  QLineEdit* DefaultPlate() { return edPlate_; }
  QCheckBox* FillEmpty() { return chFillEmpty_; }
  QLabel* Summary() { return lSummary_; }
  QLabel* PresetLabel() { return lPreset_; }
  // The combo box choosing the field of a preview column.
  QComboBox* ColumnField(int column);
  const TSheetImportResult& LastResult() const { return result_; }

 private:
  // A file of the list; its sheet is in sources_ at the same index: the
  // preview rows until a check reads the whole file.
  struct TFile {
    std::string path;
    TSheetDialect dialect;
    bool complete = false;
  };

  void AddFilesClick();
  void RemoveFileClick();
  void FileSelected();
  void DialectChanged();
  void HeaderToggled(bool on);
  void DateFormatChanged();
  void FieldChosen(int column, int index);
  bool ReadPreview(size_t index, std::string& error);
  bool ReadWhole(std::string& error);
  void ShowFile();
  void ShowMapping();
  void ShowResult();
  void Changed();
  TSheetImportOptions Options() const;
  TSheetImportResult RunWithProgress(bool write, const QString& label);
  int Current() const;  // index of the selected file, -1 for none

  TStoreSet& stores_;
  TImportWindowServices services_;
  std::vector<TFile> files_;
  std::vector<TSheetSource> sources_;
  TSheetImportResult result_;
  bool checked_ = false;  // result_ is a dry run of the present settings
  bool filling_ = false;  // controls are being filled, not changed by the user

  QListWidget* lvFiles_;
  QComboBox* cbSeparator_;
  QComboBox* cbEncoding_;
  QComboBox* cbDateFormat_;
  QCheckBox* chHeader_;
  QLabel* lPreset_;
  QTableWidget* tPreview_;
  QLineEdit* edPlate_;
  QCheckBox* chFillEmpty_;
  QLabel* lSummary_;
  QTableWidget* tReport_;
  QPushButton* bCheck_;
  QPushButton* bImport_;
  QPushButton* bSaveReport_;
};

// The one import window of the process, made at the first call.
void RunImportWindow(TStoreSet& stores, TImportWindowServices services, QWidget* parent);
