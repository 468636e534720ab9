;;; emacs_outline.el --- qpl-mode's imenu lists the routines and record types

;; emacs --batch -Q -L <build>/editors/emacs -l <build>/editors/emacs/50qide.el \
;;       -l emacs_outline.el CORPUS-DIR
;; Ends with status 0 when the outline of each program of both syntaxes is
;; what it declares.

(require 'imenu)

(defconst qpl-test-outlines
  '(("pascal.qps" ("Procedures" "Show") ("Functions" "Twice") ("Types" "point"))
    ("iplc.qps" ("Procedures" "show") ("Functions" "twice") ("Types" "point"))))

(let ((dir (car command-line-args-left)) (failures 0))
  (setq command-line-args-left nil)
  (dolist (case qpl-test-outlines)
    (find-file (expand-file-name (car case) dir))
    (let ((index (imenu--make-index-alist t)))
      (dolist (group (cdr case))
        (let ((names (mapcar #'car (cdr (assoc (car group) index)))))
          (if (equal names (cdr group))
              (princ (format "ok: %s %s %S\n" (car case) (car group) names))
            (setq failures (1+ failures))
            (princ (format "FAILED: %s %s: wanted %S, got %S\n" (car case) (car group) (cdr group) names)))))))
  (kill-emacs (if (= failures 0) 0 1)))
