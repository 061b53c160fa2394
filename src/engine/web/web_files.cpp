#include "engine/web/web_files.h"

#include "engine/web/js_bridge.h"

namespace engine {

namespace {
// A save's temporary file: the file's own name and this suffix.
constexpr const char* kTemporarySuffix = ".tmp-web";
}  // namespace

bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error) {
    if (!replaceFile(path, content, kTemporarySuffix, error)) return false;
    wl_files_flush();
    return true;
}

WebFiles::WebFiles(std::string resourceDir, std::string documentsDir, std::string temporaryDir)
    : FolderFiles(std::move(resourceDir), std::move(documentsDir), std::move(temporaryDir),
                  kTemporarySuffix) {}

void WebFiles::changed() { wl_files_flush(); }

Offered WebFiles::offerToUser(const std::string& path, const std::string& downloadName) {
    return wl_files_offer(path.c_str(), downloadName.c_str()) ? Offered::Downloaded : Offered::Failed;
}

int WebFiles::resourcesArriving() const { return wl_page_loading(); }

}  // namespace engine
