/*
 * Points the home variables at a scratch folder, unless that folder is invalid.
 */
#include "GioHome.h"

namespace orvane::test {

GioHome::GioHome() : m_dataHome(m_folder.filePath(".local/share")) {
    m_isValid =
        m_folder.isValid() && qputenv("HOME", m_folder.path()) && qputenv("XDG_DATA_HOME", m_dataHome);
}

} // namespace orvane::test
