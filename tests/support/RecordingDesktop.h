/*
 * Stands in for the desktop during a test: the constructor registers it with SetDesktop and the
 * destructor clears the registration with nullptr, so its lifetime bounds the test's use of it.
 * Opened documents, URLs and composed mails are appended to public vectors, and the call answers
 * with accept. The three Ask* questions share Next, which takes answers from the Script queue.
 */
#pragma once
// A desktop for tests: records what was opened and answers questions from a
// script (an empty answer means "cancelled").

#include <deque>
#include <string>
#include <vector>

#include "settings/Desktop.h"

class TRecordingDesktop : public IDesktop {
 public:
  TRecordingDesktop() { SetDesktop(this); }
  ~TRecordingDesktop() override { SetDesktop(nullptr); }

  // Answers to the Ask* questions, in order.
  void Script(std::initializer_list<std::string> answers) { answers_.insert(answers_.end(), answers); }

  bool OpenDocument(const std::string& path) override {
    documents.push_back(path);
    return accept;
  }
  bool OpenUrl(const std::string& url) override {
    urls.push_back(url);
    return accept;
  }
  std::string AskOpenFile(const std::string& caption, const std::string&, const std::string&) override {
    return Next(caption);
  }
  std::string AskSaveFile(const std::string& caption, const std::string&, const std::string&) override {
    return Next(caption);
  }
  std::string AskFolder(const std::string& caption, const std::string&) override { return Next(caption); }
  bool ComposeEmailWithAttachment(const std::string& address, const std::string& subject, const std::string& body,
                                  const std::string& attachment) override {
    // All four mail fields are recorded even when accept is false.
    mails.push_back({address, subject, body, attachment});
    return accept;
  }

  struct TMail {
    std::string address, subject, body, attachment;
  };
  std::vector<TMail> mails;

  bool accept = true;  // what OpenDocument and OpenUrl answer
  std::vector<std::string> documents, urls, questions;

 private:
  // The caption is recorded before an answer is taken, so questions also counts asks that found
  // the script empty. Answers leave in script order: after Script({"a", "b"}), three questions get
  // "a", "b" and "".
  std::string Next(const std::string& caption) {
    questions.push_back(caption);
    if (answers_.empty()) return "";
    std::string a = answers_.front();
    answers_.pop_front();
    return a;
  }
  std::deque<std::string> answers_;
};
