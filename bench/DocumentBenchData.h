/*
 * Builds, once per process, a data folder in the system temporary directory for the document
 * benchmarks. It copies the source templates and one image, points the file systems at the folder,
 * loads the default configuration, and writes 5,000 invoice files built from one fixed vehicle and
 * customer. Data() hands out the single instance, so the first call pays the whole setup, and
 * later benchmarks share the folder and the global configuration it leaves set.
 */
#pragma once
// A data folder for the document benchmarks: the shipped templates and
// 5,000 stored invoices, made once per process in the temporary folder.

#include <filesystem>
#include <string>

#include "documents/DocumentBuilder.h"
#include "settings/Config.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/File.h"
#include "storage/FileSystemSetup.h"
#include "storage/NumberText.h"

namespace bench_documents {

namespace fs = std::filesystem;

constexpr int kStored = 5000;

// A data folder with the shipped templates and 5,000 invoices, made once.
struct TBenchData {
  std::string dir;
  Tautomobil vehicle;
  TContactRecord customer;

  TBenchData() {
    // Removing the folder first keeps files left by an earlier run out of this one. The trailing
    // slash lets names be appended by plain concatenation.
    dir = (fs::temp_directory_path() / "garvel-documents-bench/").string();
    fs::remove_all(dir);
    fs::create_directories(dir + "images");
    fs::copy(fs::path(GARVEL_SOURCE_DATA_DIR) / "templates", dir + "templates", fs::copy_options::recursive);
    fs::copy(fs::path(GARVEL_SOURCE_DATA_DIR) / "images" / "white.png", dir + "images/white.png");
    // The data folder is the first of the three; the other two are names inside it that this
    // constructor never creates.
    SetupFileSystems(TFileSystemFolders{dir, dir + "no-common/", dir + "no-program/"}, false);
    // Defaults are loaded and applied before the loop, because Info reads Config().invoicename.
    LoadDefaults(Config());
    ApplyConfig(Config());
    InitVehicle(vehicle);
    vehicle.manufacturer = "Škoda";
    vehicle.model = "Octavia";
    vehicle.tag = "1A2 3456";
    InitContact(customer);
    customer.surname = "Dvořák";
    customer.firstName = "Jiří";
    fs::create_directories(dir + "invoice");
    for (int i = 1; i <= kStored; ++i) {
      // Example for i = 13: number DotInteger(20260013), month 1 + 13 % 12 = 2, day 1 + 13 % 28 =
      // 14, and Record gets 3 + 13 % 5 = 6 items.
      TDocumentInfo info = Info(DotInteger(20260000 + i), EncodeDate(2026, 1 + i % 12, 1 + i % 28));
      TBuiltDocument doc = BuildDocumentText(InvoiceTemplates(), Record(3 + i % 5, i), customer, vehicle, info);
      // Each invoice is stored with a trailing CRLF and in Windows-1250.
      WriteWholeFile(dir + "invoice/" + DotInteger(20260000 + i) + ".html", Utf8ToCp1250(doc.text + "\r\n"));
    }
  }
  static TDocumentInfo Info(const std::string& number, TDateTime date) {
    TDocumentInfo info;
    LoadDocumentInfo(info, "");
    info.DocumentNumber = number;
    info.DocumentDate = date;
    info.Label = "Škoda Octavia (1A2 3456); Dvořák, Jiří; Výměna oleje; ";
    AddParameter(info.Parameters, "%INVOICE_TYPE%", Config().invoicename, pfUnmarked);
    return info;
  }
  static Tzaznam Record(int items, int32_t id) {
    TActRecordList list;
    for (int i = 0; i < items; ++i) {
      TActRecord a;
      // Items 0, 3, 6 and so on are activities; the rest are material.
      a.itemType = i % 3 == 0 ? kItemActivity : kItemMaterial;
      a.price = 100.0f + static_cast<float>(i);
      a.count = 1.5f;
      a.text = "Položka číslo " + DotInteger(i) + " – díl & práce";
      list.push_back(a);
    }
    Tzaznam r;
    InitRecord(r, 1, kKindDone);
    r.db.ID = id;
    r.description = EncodeActivities(list);
    return r;
  }
};

// A function-local static, built on the first call; C++11 makes that first construction
// thread-safe.
inline TBenchData& Data() {
  static TBenchData data;
  return data;
}

}  // namespace bench_documents
