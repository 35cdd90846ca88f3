/*
 * Turns an exception pointer into message text by rethrowing it and catching it by type; a null
 * pointer or an unknown type gives the empty text.
 */
#include "guard.h"

#include "db/types.h"
#include "prompter.h"

namespace tarvel::ui {

QString errorText(std::exception_ptr e)
{
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const db::Error &err) {
        return err.text();
    } catch (const std::exception &err) {
        return QString::fromUtf8(err.what());
    } catch (...) {
    }
    return {};
}

void showError(Prompter &prompter, QWidget *parent, std::exception_ptr e)
{
    prompter.error(parent, errorText(e));
}

} // namespace tarvel::ui
