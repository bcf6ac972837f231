/*
 * Keeps the words in m_words and points m_values into them, so m_words must not change afterwards.
 */
#include "platform/Utf8Arguments.h"

namespace vantrel {

Utf8Arguments::Utf8Arguments(int argc, char** argv) : m_words(Words(argc, argv))
{
    for (std::string& word : m_words)
        m_values.push_back(word.data());
    m_values.push_back(nullptr);
}

} // namespace vantrel
