// The "pdf:" printer sink: a port whose printer is the virtual printer. A
// job's bytes are kept until the job ends, then laid out in the language of
// the printer type the print job named and written as PDF: in a folder, a
// new file for each return of the job (never over an earlier one), named
// after the return; or one named file that each job replaces whole. A file
// appears under its name only when it is whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "vprinter/internal.h"
#include "vprinter/vprinter.h"

namespace vprinter {

namespace printer = platform::printer;
namespace dos = platform::dos;

namespace {

// More than any job of returns can send; a runaway job fails instead of
// filling memory.
constexpr std::size_t max_job_bytes = 256u << 20;
// Where a job's file is named for the user, a host path longer than this is
// shown by its end.
constexpr std::size_t shown_path_length = 60;

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parent_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool ends_with_pdf(const std::string& path) {
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".pdf") == 0;
}

// The file name's first part: the return's name, in the characters a file
// name can always hold.
std::string name_part(const std::string& return_name) {
    std::string out;
    for (char ch : return_name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || ch == '-' || ch == '_') out += static_cast<char>(std::toupper(c));
    }
    return out.empty() ? "PRINT" : out.substr(0, 32);
}

std::string shorten(const std::string& path) {
    if (path.size() <= shown_path_length) return path;
    return "..." + path.substr(path.size() - (shown_path_length - 3));
}

class PdfSink final : public printer::Sink {
public:
    // folder_mode: a folder of job files; dos_folder: the default folder on
    // drive C:, found when a job opens (the drive may be mapped later).
    PdfSink(std::string path, bool folder_mode, bool dos_folder)
        : path_(std::move(path)), folder_mode_(folder_mode), dos_folder_(dos_folder) {}

    bool ready() override {
        std::string folder = target_folder(false);
        if (folder.empty()) return false;
        if (is_directory(folder)) return ::access(folder.c_str(), W_OK) == 0;
        // A folder that is still missing is made when the job opens.
        return folder_mode_ && is_directory(parent_of(folder)) && ::access(parent_of(folder).c_str(), W_OK) == 0;
    }

    bool open() override {
        std::string folder = target_folder(true);
        if (folder.empty() || !is_directory(folder) || ::access(folder.c_str(), W_OK) != 0) return false;
        bytes_.clear();
        documents_.clear();
        overflow_ = false;
        const printer::JobDetails details = printer::take_job_details();
        model_known_ = details.given;
        model_ = model_of_printer_type(details.printer_type);
        return_name_ = details.return_name;
        return true;
    }

    bool write(const uint8_t* bytes, std::size_t count) override {
        if (overflow_ || count > max_job_bytes - bytes_.size()) {
            overflow_ = true;
            return false;
        }
        bytes_.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }

    void start_document(const std::string& return_name) override {
        // A return that sent nothing yet only gives the document its name.
        if (documents_.empty() || documents_.back().start < bytes_.size())
            documents_.push_back(Part{bytes_.size(), return_name});
        else
            documents_.back().name = return_name;
    }

    bool close() override {
        problem_.clear();
        std::string job;
        job.swap(bytes_);
        std::vector<Part> parts;
        parts.swap(documents_);
        if (overflow_) return false;
        PrinterModel model = model_known_ ? model_ : guess_model(job);
        // A folder gets a file for each return of the job; a named file
        // takes the whole job.
        if (!folder_mode_ || parts.empty()) parts.assign(1, Part{0, parts.empty() ? return_name_ : parts[0].name});
        std::vector<std::string> placed;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::size_t end = i + 1 < parts.size() ? parts[i + 1].start : job.size();
            Document document =
                interpret(reinterpret_cast<const uint8_t*>(job.data()) + parts[i].start, end - parts[i].start, model);
            // A return that printed nothing (no form selected) ejects no
            // paper: there is no file to make and nothing to tell.
            if (document.pages.empty()) continue;
            std::string final_name;
            if (!place(document, parts[i].name, final_name)) return false;
            placed.push_back(final_name);
        }
        if (placed.size() == 1) printer::set_job_file(shown_name(placed[0]));
        if (placed.size() > 1) printer::set_job_file(shown_folder() + " (" + std::to_string(placed.size()) + " files)");
        return true;
    }

    // Why the pages could not be made (the PDF helper missing or failing),
    // as the print job and batch tell it; empty for other failures.
    std::string problem() const override { return problem_; }

    std::string describe() const override {
        if (dos_folder_) return std::string("PDF files in ") + default_print_folder;
        return folder_mode_ ? "PDF files in " + path_ : "PDF file " + path_;
    }

private:
    // One return's part of the job: where its bytes begin, and its name.
    struct Part {
        std::size_t start;
        std::string name;
    };

    // Written whole beside its name first, and on the disk, before it
    // takes the name: a full disk or a failing write fails the job and
    // leaves what was under the name.
    bool place(const Document& document, const std::string& return_name, std::string& final_name) {
        std::string folder = target_folder(false);
        if (folder.empty()) return false;
        std::string pdf;
        std::string error;
        if (!render_pdf(document, pdf, &error)) {
            problem_ = error;
            return false;
        }
        platform::DurableFile file;
        const std::string first = folder_mode_ ? folder + "/" + job_name(return_name, 1) : path_;
        if (!file.begin(first) || !file.write(pdf.data(), pdf.size()) || !file.sync()) return false;
        return folder_mode_ ? place_new(file, folder, return_name, final_name) : place_over(file, final_name);
    }

    std::string target_folder(bool create) const {
        if (dos_folder_) {
            if (create && !dos::directory_exists(default_print_folder)) dos::make_directory(default_print_folder);
            std::string host = dos::host_path(default_print_folder);
            // Something the drive does not show under that name (a link out
            // of the drive's folder) takes no job: jobs stay inside the drive.
            struct stat info {};
            if (!dos::directory_exists(default_print_folder) && (create || ::lstat(host.c_str(), &info) == 0))
                return "";
            return host;
        }
        if (folder_mode_) {
            if (create && !is_directory(path_)) ::mkdir(path_.c_str(), 0777);
            return path_;
        }
        return parent_of(path_);
    }

    // A new name in the folder: the return, the date and time of the job,
    // and a count when that name is taken.
    std::string job_name(const std::string& return_name, int n) const {
        platform::DosDate date = platform::get_date();
        platform::DosTime time = platform::get_time();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", date.year, date.month, date.day, time.hour,
                      time.minute, time.second);
        return name_part(return_name) + "-" + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf";
    }

    // A job never replaces another: the file takes the first free name.
    bool place_new(platform::DurableFile& file, const std::string& folder, const std::string& return_name,
                   std::string& final_name) const {
        for (int n = 1; n <= 999; ++n) {
            std::string name = job_name(return_name, n);
            file.set_destination(folder + "/" + name);
            if (file.commit(true)) {
                final_name = name;
                return true;
            }
            if (file.placed() || file.error_number() != EEXIST) return false;
        }
        return false;
    }

    bool place_over(platform::DurableFile& file, std::string& final_name) const {
        if (!file.commit()) return false;
        final_name = path_;
        return true;
    }

    std::string shown_folder() const {
        if (dos_folder_) return default_print_folder;
        return shorten(path_);
    }

    std::string shown_name(const std::string& final_name) const {
        if (dos_folder_) return std::string(default_print_folder) + "\\" + final_name;
        if (folder_mode_) return shorten(path_ + (path_.back() == '/' ? "" : "/") + final_name);
        return shorten(final_name);
    }

    std::string path_;
    bool folder_mode_;
    bool dos_folder_;
    std::string bytes_;
    bool overflow_ = false;
    bool model_known_ = false;
    PrinterModel model_ = PrinterModel::epson9;
    std::string return_name_;
    std::string problem_;
    std::vector<Part> documents_;
};

}  // namespace

const char* const default_print_folder = "C:\\PRINTS";

void set_job_details(char printer_type, const std::string& return_name) {
    printer::set_job_details(printer_type, return_name);
}

std::string take_job_file() { return printer::take_job_file(); }

void reset_sink_state() { printer::reset_job_details(); }

PrinterModel guess_model(const std::string& bytes) {
    // PCL's sequences have a parameter character and a group letter after
    // ESC; the dot-matrix sets have none of those shapes at their start.
    static const char* const pcl_marks[] = {"\x1b&l", "\x1b&a", "\x1b(s", "\x1b*p", "\x1b*c", "\x1b&d"};
    std::string head = bytes.substr(0, 4096);
    for (const char* mark : pcl_marks)
        if (head.find(mark) != std::string::npos) return PrinterModel::laserjet;
    return PrinterModel::epson9;
}

std::unique_ptr<printer::Sink> make_pdf_sink(const std::string& text, std::string& error) {
    if (text.empty()) return std::make_unique<PdfSink>("", true, true);
    std::string path = text;
    if (path[0] != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr) path = std::string(here) + "/" + path;
    }
    bool folder = path.back() == '/' || is_directory(path);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!folder && !ends_with_pdf(path)) {
        error = "pdf: wants a folder (ending in /) or a file ending in .pdf, not " + text;
        return nullptr;
    }
    return std::make_unique<PdfSink>(path, folder, false);
}

}  // namespace vprinter

namespace vprinter {

void register_sink_kind() { printer::register_sink_kind("pdf:", make_pdf_sink); }

}  // namespace vprinter
