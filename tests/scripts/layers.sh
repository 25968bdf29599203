#!/bin/bash
# The widget-free library stays widget-free: no file under core/ includes anything under
# screens/ or a header of Qt's widget, print-support or chart modules. Inside core/, the printed
# layouts do not reach up into the label job that calls them: core/printing/ includes nothing
# of core/dispatch/ but the record format it reads the job file with.
# Usage: layers.sh <source root> <Qt headers folder>
set -u
root=$1
qt_headers=$2
cd "$root" || exit 2

declare -A widget_header
for module in QtWidgets QtPrintSupport QtCharts; do
    [ -d "$qt_headers/$module" ] || { echo "no $qt_headers/$module"; exit 2; }
    for h in "$qt_headers/$module"/*; do
        widget_header[$(basename "$h")]=$module
    done
    widget_header[$module]=$module
done

status=0
while IFS= read -r line; do
    file=${line%%:*}
    rest=${line#*:}
    num=${rest%%:*}
    text=${rest#*:}
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"screens/ ]]; then
        echo "$file:$num: core reaches into screens: $text"
        status=1
    elif [[ $file == core/printing/* &&
            $text =~ \#[[:space:]]*include[[:space:]]*\"core/dispatch/([^\"]*)\" ]] &&
        [[ ! ${BASH_REMATCH[1]} =~ ^(record_line|dispatch_record|record_field)\.h$ ]]; then
        echo "$file:$num: the layouts reach into the label job: $text"
        status=1
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<([A-Za-z]+/)?([A-Za-z_.]+)\> ]]; then
        module=${BASH_REMATCH[1]%/}
        name=${BASH_REMATCH[2]}
        if [ -n "${widget_header[$name]:-}" ] && { [ -z "$module" ] || [ -n "${widget_header[$module]:-}" ]; }; then
            echo "$file:$num: core includes a widget header: $text"
            status=1
        fi
    fi
done < <(grep -rn --include='*.cpp' --include='*.h' '#[[:space:]]*include' core)

[ $status -eq 0 ] &&
    echo "core/ includes nothing of screens/ and no widget header; core/printing/ nothing of the label job"
exit $status
