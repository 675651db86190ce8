// tovalin-make-site FOLDER [--pages N] [--internal N] [--external N]
//   [--broken N] [--media N] [--bytes N] [--per-folder N] [--max-per-folder N]
//   [--subfolders N] [--domain D] [--seed N] [--big KIND]
// Writes a test site into FOLDER (which must not exist yet). With --big, the
// site is one page of that kind (single-tag, json, no-tag, huge, huge-linked) of about
// --bytes bytes, and the page its links name.
//
// tovalin-make-site --project APP NUMBER [--name TEXT] [--domain TEXT]
//   [--site FOLDER] [--keyword TEXT]... [--keywords-per-name TEXT]
//   [--corvane on|off] [--filter TEXT]...
// Makes APP/NNNN/ and APP/NNNN_store/ and saves the project parts given, as
// the wizard pages save them (the site folder with a '/' added when it has
// none; the keywords in the order given). Parts not given are left as they
// are.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "core/base/app_vars.h"
#include "core/base/random.h"
#include "core/disk/file_services.h"
#include "core/project/project_files.h"
#include "site_generator.h"
#include "support/test_project.h"

namespace {

int MakeProject(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: tovalin-make-site --project APP NUMBER [--name TEXT] [--domain TEXT] [--site FOLDER]"
                 " [--keyword TEXT]... [--keywords-per-name TEXT] [--corvane on|off] [--filter TEXT]...\n";
    return 2;
  }
  const std::string number = argv[3];
  const unsigned long n = std::strtoul(number.c_str(), nullptr, 10);
  if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos || n < 1) {
    std::cerr << "tovalin-make-site: the project number must be a number from 1 to 9999: " << number << "\n";
    return 2;
  }
  tovalin::AppVars.AppPath = tovalin::AddSlash(std::filesystem::absolute(argv[2]).lexically_normal().string());
  tovalin::test::TestProject project;
  project.number = tovalin::PadNumber(static_cast<long>(n), 4);
  for (int i = 4; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "tovalin-make-site: " << opt << " needs a value\n";
      return 2;
    }
    const std::string value = argv[i + 1];
    if (opt == "--name")
      project.name = value;
    else if (opt == "--domain") {
      std::string problem;
      project.domain = tovalin::CleanDomain(value, &problem);
      if (project.domain->empty()) {
        std::cerr << "tovalin-make-site: " << problem << "\n";
        return 2;
      }
    } else if (opt == "--site")
      project.siteFolder = tovalin::AddSlash(value);
    else if (opt == "--keyword") {
      if (!project.keywords) project.keywords.emplace();
      project.keywords->push_back(value);
    } else if (opt == "--keywords-per-name")
      project.keywordsPerFileName = value;
    else if (opt == "--corvane" && (value == "on" || value == "off"))
      project.usingCorvane = value == "on";
    else if (opt == "--filter") {
      if (!project.filters) project.filters.emplace();
      project.filters->push_back(value);
    } else {
      std::cerr << "tovalin-make-site: unknown option or value " << opt << " " << value << "\n";
      return 2;
    }
  }
  std::string failed;
  if (!tovalin::test::MakeTestProject(project, &failed)) {
    std::cerr << "tovalin-make-site: could not write " << failed << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

const char* const kUsage =
    "usage: tovalin-make-site FOLDER [--pages N] [--internal N] [--external N] [--broken N]"
    " [--media N] [--bytes N] [--per-folder N] [--max-per-folder N] [--subfolders N] [--domain D]"
    " [--seed N] [--big single-tag|json|no-tag|huge|huge-linked]\n"
    "       tovalin-make-site --project APP NUMBER [--name TEXT] [--domain TEXT] [--site FOLDER]"
    " [--keyword TEXT]... [--keywords-per-name TEXT] [--corvane on|off] [--filter TEXT]...\n";

int main(int argc, char** argv) {
  using tovalin::sitegen::SiteSpec;
  const std::string first = argc >= 2 ? argv[1] : "";
  if (first == "--project") return MakeProject(argc, argv);
  if (first == "--help" || first == "-h") {
    std::cout << kUsage;
    return 0;
  }
  // An option where the folder belongs would otherwise become a folder's name
  // ("./-x" names such a folder).
  if (first.empty() || first[0] == '-') {
    std::cerr << kUsage;
    return 2;
  }
  const std::filesystem::path root = argv[1];
  SiteSpec spec;
  std::string big;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) {
      std::cerr << "tovalin-make-site: " << argv[i] << " needs a value\n";
      return 2;
    }
    const std::string opt = argv[i];
    const std::string value = argv[i + 1];
    char* end = nullptr;
    const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    const bool number = !value.empty() && *end == '\0';
    if (opt == "--domain") {
      spec.domain = value;
      continue;
    }
    if (opt == "--big") {
      big = value;
      continue;
    }
    if (!number) {
      std::cerr << "tovalin-make-site: " << opt << " needs a number\n";
      return 2;
    }
    if (opt == "--pages")
      spec.pages = n;
    else if (opt == "--internal")
      spec.internalLinks = n;
    else if (opt == "--external")
      spec.externalLinks = n;
    else if (opt == "--broken")
      spec.brokenLinks = n;
    else if (opt == "--media")
      spec.mediaLinks = n;
    else if (opt == "--bytes")
      spec.pageBytes = n;
    else if (opt == "--per-folder")
      spec.pagesPerFolder = n;
    else if (opt == "--max-per-folder")
      spec.maxPagesPerFolder = n;
    else if (opt == "--subfolders")
      spec.subfolders = n;
    else if (opt == "--seed")
      spec.seed = n;
    else {
      std::cerr << "tovalin-make-site: unknown option " << opt << "\n";
      return 2;
    }
  }
  if (std::filesystem::exists(root)) {
    std::cerr << "tovalin-make-site: " << root.string() << " exists already\n";
    return 2;
  }
  using tovalin::sitegen::BigPage;
  const std::map<std::string, BigPage> kinds = {{"single-tag", BigPage::SingleTag},
                                                {"json", BigPage::Json},
                                                {"no-tag", BigPage::NoTag},
                                                {"huge", BigPage::Huge},
                                                {"huge-linked", BigPage::HugeLinked}};
  if (!big.empty() && !kinds.count(big)) {
    std::cerr << "tovalin-make-site: --big takes single-tag, json, no-tag, huge or huge-linked, not " << big << "\n";
    return 2;
  }
  try {
    if (!big.empty()) {
      const auto facts = tovalin::sitegen::GenerateBigPage(root, kinds.at(big), spec.pageBytes, spec.seed);
      std::cout << "page bytes: " << facts.bytes << "\nhrefs: " << facts.hrefs << "\n";
      return 0;
    }
    const auto site = tovalin::sitegen::GenerateSite(root, spec);
    std::cout << "pages: " << site.pages.size() << "\nmedia files: " << site.media.size()
              << "\nfolders: " << site.folders.size() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "tovalin-make-site: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
