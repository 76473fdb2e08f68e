/*
 * Answers reads and writes of profile values by path, all under one lock, so threads take turns
 * for file work too. A path with an open session is served from one shared document, loaded by the
 * first read or write and written back by the last close if a write changed it. Any other path is
 * loaded anew for each call. Paths are compared as plain strings, so two spellings of one file
 * don't share a session.
 */
#include "ini_file.h"

#include <map>
#include <mutex>
#include <optional>

#include "ini_document.h"
#include "system_code_page.h"
#include "whole_file.h"

namespace {

struct Session {
    int users = 0;
    std::optional<IniDocument> document;  // read at the first call that needs it
    bool writable = true;                  // false for a file that is there but can't be read
    bool changed = false;
};

std::mutex sessionsLock;
std::map<std::string, Session> sessions;

IniDocument Load(const std::string& path, bool& writable) {
    std::string bytes;
    writable = ReadWholeFile(path, bytes);
    return IniDocument(bytes, SystemLeadBytes());
}

IniDocument& DocumentOf(Session& session, const std::string& path) {
    if (!session.document) session.document.emplace(Load(path, session.writable));
    return *session.document;
}

}  // namespace

std::string IniFile::GetString(const std::string& path, const char* section, const char* key,
                               const char* defaultText) {
    std::lock_guard<std::mutex> lock(sessionsLock);
    const auto found = sessions.find(path);
    if (found != sessions.end()) return DocumentOf(found->second, path).GetString(section, key, defaultText);
    bool writable;
    return Load(path, writable).GetString(section, key, defaultText);
}

void IniFile::WriteString(const std::string& path, const char* section, const char* key, const char* value) {
    std::lock_guard<std::mutex> lock(sessionsLock);
    const auto found = sessions.find(path);
    if (found != sessions.end()) {
        Session& session = found->second;
        // The flag is only ever raised, so a later write that changes nothing can't hide an
        // earlier change from CloseSession.
        if (DocumentOf(session, path).SetString(section, key, value)) session.changed = true;
        return;
    }
    bool writable;
    IniDocument document = Load(path, writable);
    // The document of an unreadable file doesn't hold what is in it, so writing it back would lose
    // those contents.
    if (writable && document.SetString(section, key, value)) ReplaceWholeFile(path, document.Bytes());
}

void IniFile::OpenSession(const std::string& path) {
    std::lock_guard<std::mutex> lock(sessionsLock);
    ++sessions[path].users;
}

void IniFile::CloseSession(const std::string& path) noexcept {
    std::lock_guard<std::mutex> lock(sessionsLock);
    const auto found = sessions.find(path);
    if (found == sessions.end()) return;
    Session& session = found->second;
    if (--session.users > 0) return;
    try {
        // WriteString raises changed only after DocumentOf has filled the document, so there is
        // one to dereference here.
        if (session.changed && session.writable) ReplaceWholeFile(path, session.document->Bytes());
    } catch (...) {
        // Out of memory while joining the lines: the file stays as it was.
    }
    sessions.erase(found);
}
